/* libtrvnet: what a setup program calls while installing the title.
 *
 * Four functions with C linkage. Every argument is a pointer of the
 * machine's own width; the ones marked "unused" may be null. Each answers 0
 * on success, otherwise an error code of the same numbering the title's
 * platform layer uses (2 file not found, 5 access denied, 87 invalid
 * parameter, ...), except where said.
 *
 * Set PW_DEBUG=installer to have every failure explained on standard error
 * ("pw32[installer]: ..." lines).
 */
#ifndef TRVNET_H
#define TRVNET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TRVNET_EXPORT __attribute__((visibility("default")))

/* The most AskCD writes into its buffer, the terminating NUL included. */
#define TRVNET_ASKCD_ANSWER_SIZE 260
/* The most GetUniName writes into its buffer, the terminating NUL included. */
#define TRVNET_UNINAME_SIZE 1024

/* Finds the mounted disc whose volume label is the text before the first '|'
 * of `buffer` (at most 63 bytes, compared without regard to ASCII case); the
 * text after it (at most 127 bytes) is the disc's name shown to the user.
 * Only optical discs are looked at; other mounted volumes never match. When
 * found, `buffer` receives the mount point with a trailing '/' (for example
 * "/media/cdrom/") and the answer is 0; the buffer must have room for
 * TRVNET_ASKCD_ANSWER_SIZE bytes. Otherwise the user is asked to insert the
 * disc (OK / Cancel) until it is mounted: Cancel answers -1 and leaves the
 * buffer as it was. The question is shown with zenity when there is a
 * display, else on the terminal; with neither it counts as Cancel. Tests
 * script the answers through PW_MSGBOX_ANSWERS ("ok,cancel") and read the
 * questions from the file PW_MSGBOX_LOG names. The mount table is
 * /proc/self/mountinfo, or the file PW_MOUNT_TABLE names (mountinfo or fstab
 * format). */
TRVNET_EXPORT int32_t AskCD(void* owner, void* unused, char* buffer);

/* Turns a path on an NFS or SMB/CIFS mount into its universal form,
 * "//server/share/rest/of/path", written over `path` (room for
 * TRVNET_UNINAME_SIZE bytes needed). A path on a local file system answers
 * 2250 (not connected) and leaves `path` as it was; a universal name longer
 * than the buffer answers 234 (more data) and leaves it too. */
TRVNET_EXPORT int32_t GetUniName(void* unused1, void* unused2, char* path);

/* Grants everyone full access to `path`: read and write, and execute for
 * directories and for files someone may already execute. When *isDirectory
 * is non-zero the whole tree below the directory is granted first, children
 * before their directory, and directories also get the grant as their
 * default ACL so that files created in them later inherit it. Symbolic
 * links are never followed (a link itself is left as it is). A null flag
 * pointer or an empty path answers 0. The walk stops at the first failure,
 * which it answers, leaving what was granted as it is. */
TRVNET_EXPORT int32_t SetInfo(void* unused, const int32_t* isDirectory, const char* path);

/* Grants everyone full access to the key HKEY_LOCAL_MACHINE\subKey of the
 * title's registry store: the key's access list becomes "everyone" with all
 * key rights, inherited by keys created below it. A missing key answers 2. */
TRVNET_EXPORT int32_t SetRegInfo(void* unused1, void* unused2, const char* subKey);

#ifdef __cplusplus
}
#endif

#endif
