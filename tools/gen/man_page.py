#!/usr/bin/env python3
"""Writes pw32's manual page from what `pw32 --help` says.

Run as `man_page.py PW32 VERSION DATE OUT.1[.gz]`: runs PW32 --help and
writes OUT.1 in man(7) form (gzipped when its name ends in .gz): the usage line as the synopsis, the option list as
OPTIONS, every other paragraph of the help in DESCRIPTION (the first says
what pw32 is), then where the program's files are.
"""
import gzip
import os
import re
import subprocess
import sys



def escape(text):
    """A line of text as roff reads it: backslashes kept, a leading dot or
    quote not taken for a request, the dashes of options as minus signs."""
    text = text.replace('\\', '\\e')
    text = re.sub(r'(^|[\s(\[,/])-(?=[-\w])', lambda m: m.group(1) + '\\-', text)
    text = re.sub(r'\\-(-)', r'\\-\\-', text)
    # A list written without spaces (the debug channels) may break after its commas.
    text = re.sub(r',(?=\S)', r',\\:', text)
    if text.startswith(('.', "'")):
        text = '\\&' + text
    return text


def parse(help_text):
    """(usage, [(option, text)], [paragraph])"""
    lines = help_text.rstrip('\n').split('\n')
    usage = lines[0]
    if not usage.startswith('Usage: '):
        sys.exit('man_page.py: the help does not start with "Usage: "')
    usage = usage[len('Usage: '):]
    options, paragraphs = [], []
    paragraph = []
    in_options = False
    for line in lines[1:]:
        if line == 'Options:':
            in_options = True
            continue
        if not line.strip():
            if paragraph:
                paragraphs.append(' '.join(paragraph))
                paragraph = []
            if options:
                in_options = False
            continue
        if in_options:
            m = re.match(r'^  (-\S+(?: [A-Z][\w.]*)?)\s{2,}(.*)$', line)
            if m:
                options.append([m.group(1), m.group(2).strip()])
            elif options:
                options[-1][1] += ' ' + line.strip()
            else:
                sys.exit('man_page.py: an option line the page cannot read: ' + line)
        else:
            paragraph.append(line.strip())
    if paragraph:
        paragraphs.append(' '.join(paragraph))
    if not options:
        sys.exit('man_page.py: the help lists no options')
    return usage, options, paragraphs


def page(help_text, version, date):
    usage, options, paragraphs = parse(help_text)
    out = ['.TH PW32 1 "%s" "pw32 %s" "User Commands"' % (date, version),
           # Lines filled but not stretched, and names not hyphenated: the
           # texts hold long names (variables, options, files).
           '.ad l',
           '.nh',
           '.SH NAME',
           'pw32 \\- runs a multimedia title: the PW32 World Atlas',
           '.SH SYNOPSIS',
           '.B pw32',
           escape(usage.split(' ', 1)[1]) if ' ' in usage else '',
           '.SH DESCRIPTION']
    for p in paragraphs:
        out += ['.PP', escape(p)]
    out.append('.SH OPTIONS')
    for option, text in options:
        name, _, value = option.partition(' ')
        term = '.B ' + escape(name) if not value else '.BI "%s " %s' % (escape(name), escape(value))
        out += ['.TP', term, escape(text)]
    out += ['.SH FILES',
            '.TP',
            '.I share/pw32/sample',
            'beside the bin folder pw32 was installed in: the sample title, taken when pw32 is started '
            'without \\-\\-data in a folder that holds no title.',
            '.TP',
            '.I ~/.config/pw32',
            'each user\'s settings (or \\fB$PW_CONFIG_DIR\\fR, \\fB$XDG_CONFIG_HOME\\fR/pw32).',
            '.TP',
            '.I ~/.local/share/pw32',
            'each user\'s tables: the users and what each has done '
            '(or \\fB$PW_DATA_DIR\\fR, \\fB$XDG_DATA_HOME\\fR/pw32).',
            '.SH SEE ALSO',
            'The README and its pages (docs/: running pw32, missing and damaged files, the sample, '
            'making a title, the install) installed in share/doc/pw32 beside the sample.']
    return '\n'.join(line for line in out if line) + '\n'


def write(out, text):
    """Writes OUT, gzipped alike on every run (no name, no time) when it ends in .gz."""
    data = text.encode()
    if out.endswith('.gz'):
        data = gzip.compress(data, compresslevel=9, mtime=0)
    with open(out + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(out + '.tmp', out)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == '--gzip':
        # Another document gzipped in the same way: --gzip IN OUT.gz
        with open(sys.argv[2]) as f:
            write(sys.argv[3], f.read())
        return
    if len(sys.argv) != 5:
        sys.exit('usage: man_page.py PW32 VERSION DATE OUT.1[.gz] | man_page.py --gzip IN OUT.gz')
    pw32, version, date, out = sys.argv[1:]
    help_text = subprocess.run([pw32, '--help'], check=True, capture_output=True, text=True).stdout
    write(out, page(help_text, version, date))


if __name__ == '__main__':
    main()
