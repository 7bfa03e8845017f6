"""A setup program's view of libtrvnet.so: load it with ctypes and call the
four functions, checking the results with tools of the system (getfacl,
xorriso, mount)."""
import ctypes
import os
import shutil
import subprocess
import tempfile
import unittest

LIB = ctypes.CDLL(os.environ["TRVNET_LIBRARY"])
for _name, _last in (("AskCD", ctypes.c_char_p), ("GetUniName", ctypes.c_char_p),
                     ("SetInfo", ctypes.c_char_p), ("SetRegInfo", ctypes.c_char_p)):
    _fn = getattr(LIB, _name)
    _fn.restype = ctypes.c_int32
    _second = ctypes.POINTER(ctypes.c_int32) if _name == "SetInfo" else ctypes.c_void_p
    _fn.argtypes = [ctypes.c_void_p, _second, _last]

ASKCD_SIZE = 260
UNINAME_SIZE = 1024
PROMPT = 'Vložte prosím CD-ROM "{}" do mechaniky.'


def make_iso(folder, label):
    """An ISO 9660 image with the volume label, or None without xorriso."""
    if not shutil.which("xorriso"):
        return None
    content = os.path.join(folder, "content")
    os.makedirs(content, exist_ok=True)
    with open(os.path.join(content, "SETUP.TXT"), "w") as f:
        f.write("atlas\n")
    image = os.path.join(folder, "atlas.iso")
    subprocess.run(["xorriso", "-as", "mkisofs", "-quiet", "-V", label, "-o", image, content],
                   check=True, capture_output=True)
    return image


def facl(path):
    """getfacl's entries of one path, without following a link."""
    out = subprocess.run(["getfacl", "--absolute-names", "--physical", "--omit-header", path],
                         check=True, capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if line and not line.startswith("#")]


class Env:
    """Sets environment variables for a block (None removes one)."""

    def __init__(self, **values):
        self.values = values
        self.old = {}

    def __enter__(self):
        for k, v in self.values.items():
            self.old[k] = os.environ.get(k)
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v

    def __exit__(self, *exc):
        for k, v in self.old.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v


class Client(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pw_trvnet_client_")
        self.log = os.path.join(self.dir, "questions.log")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def ask(self, request, answers="cancel", table=None):
        buf = ctypes.create_string_buffer(request.encode(), ASKCD_SIZE)
        with Env(PW_MSGBOX_ANSWERS=answers, PW_MSGBOX_LOG=self.log, PW_MOUNT_TABLE=table):
            rc = LIB.AskCD(None, None, buf)
        return rc, buf.value.decode()

    def questions(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [line.rstrip("\n").split("\t") for line in f]

    def test_askcd_finds_the_disc_by_the_label_of_its_image(self):
        image = make_iso(self.dir, "ATLAS_CD")
        if image is None:
            self.skipTest("xorriso is not installed")
        table = os.path.join(self.dir, "mounts")
        with open(table, "w") as f:
            f.write("/dev/null /mnt/empty ext4 rw 0 0\n")
            f.write(f"{image} /media/atlas\\040cd iso9660 ro 0 0\n")
        self.assertEqual(self.ask("atlas_cd|Světový atlas", table=table), (0, "/media/atlas cd/"))
        self.assertEqual(self.questions(), [])

        # No disc with that label: the prompt, then Cancel.
        rc, text = self.ask("WORLD|Světový atlas", answers="ok,cancel", table=table)
        self.assertEqual((rc, text), (-1, "WORLD|Světový atlas"))
        prompt = PROMPT.format("Světový atlas")
        self.assertEqual(self.questions(), [["0x0041", "1", "TRV Net", prompt],
                                            ["0x0041", "2", "TRV Net", prompt]])

    def test_askcd_on_a_loop_mounted_image(self):
        image = make_iso(self.dir, "ATLAS_LOOP")
        if image is None or os.geteuid() != 0:
            self.skipTest("needs xorriso and root")
        point = os.path.join(self.dir, "mnt")
        os.mkdir(point)
        mounted = subprocess.run(["mount", "-o", "loop,ro", image, point], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("this machine cannot loop-mount: " + mounted.stderr.decode().strip())
        try:
            self.assertEqual(self.ask("atlas_loop|Atlas"), (0, point + "/"))
        finally:
            subprocess.run(["umount", point], check=False)

    def test_getuniname(self):
        table = os.path.join(self.dir, "mounts")
        with open(table, "w") as f:
            f.write("/dev/vda1 / ext4 rw 0 0\n"
                    "nas:/export/titles /mnt/nas nfs rw 0 0\n"
                    "//winbox/Atlas /mnt/win cifs rw 0 0\n")
        cases = [("/mnt/nas/atlas/data", 0, "//nas/export/titles/atlas/data"),
                 ("/mnt/win/setup.exe", 0, "//winbox/Atlas/setup.exe"),
                 ("/usr/share/atlas", 2250, "/usr/share/atlas")]
        with Env(PW_MOUNT_TABLE=table):
            for path, rc, name in cases:
                buf = ctypes.create_string_buffer(path.encode(), UNINAME_SIZE)
                self.assertEqual(LIB.GetUniName(None, None, buf), rc, path)
                self.assertEqual(buf.value.decode(), name)

    def test_setinfo_opens_a_tree_to_everyone(self):
        tree = os.path.join(self.dir, "tree")
        outside = os.path.join(self.dir, "outside")
        for d in (tree, os.path.join(tree, "maps"), outside):
            os.mkdir(d, 0o700)
        for f in (os.path.join(tree, "atlas.dat"), os.path.join(tree, "maps", "europe.pic"),
                  os.path.join(outside, "private")):
            with open(f, "w") as out:
                out.write("x")
            os.chmod(f, 0o600)
        os.symlink(outside, os.path.join(tree, "elsewhere"))
        os.symlink(tree, os.path.join(tree, "maps", "up"))

        flag = ctypes.c_int32(1)
        self.assertEqual(LIB.SetInfo(None, ctypes.byref(flag), tree.encode()), 0)
        for d in (tree, os.path.join(tree, "maps")):
            entries = facl(d)
            for e in ("user::rwx", "group::rwx", "other::rwx",
                      "default:user::rwx", "default:group::rwx", "default:other::rwx"):
                self.assertIn(e, entries, d)
        for f in (os.path.join(tree, "atlas.dat"), os.path.join(tree, "maps", "europe.pic")):
            self.assertEqual(facl(f), ["user::rw-", "group::rw-", "other::rw-"], f)
        # The link out of the tree was not followed.
        self.assertEqual(facl(outside), ["user::rwx", "group::---", "other::---"])
        self.assertEqual(facl(os.path.join(outside, "private")), ["user::rw-", "group::---", "other::---"])

        # A file made afterwards inherits the grant, whatever the umask.
        old = os.umask(0o077)
        try:
            with open(os.path.join(tree, "maps", "new.dat"), "w") as out:
                out.write("y")
        finally:
            os.umask(old)
        self.assertEqual(facl(os.path.join(tree, "maps", "new.dat")), ["user::rw-", "group::rw-", "other::rw-"])

        # Nothing to do, and a missing path.
        self.assertEqual(LIB.SetInfo(None, ctypes.byref(flag), b""), 0)
        self.assertEqual(LIB.SetInfo(None, None, tree.encode()), 0)
        self.assertEqual(LIB.SetInfo(None, ctypes.byref(flag), os.path.join(self.dir, "gone").encode()), 2)

    def test_setreginfo_on_a_temporary_store(self):
        config = os.path.join(self.dir, "config")
        os.mkdir(config)
        hive = os.path.join(config, "machine.reg")
        with open(hive, "w") as f:
            f.write('[Software\\Atlas]\n"Path"=sz:"/opt/atlas"\n')
        with Env(PW_CONFIG_DIR=config):
            self.assertEqual(LIB.SetRegInfo(None, None, b"Software\\Atlas"), 0)
            self.assertEqual(LIB.SetRegInfo(None, None, b"Software\\Missing"), 2)
        with open(hive) as f:
            text = f.read()
        self.assertIn('[Software\\Atlas]\n@access=everyone:000f003f:i\n"Path"=sz:"/opt/atlas"\n', text)
        self.assertNotIn("Missing", text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
