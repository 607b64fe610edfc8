#pragma once
// Whole-file text reading and writing. Every write goes to a temporary
// file beside the target, which replaces the target by a rename only once
// it is whole on the disk, so a failed write never leaves a torn file
// behind; failures come back with the system's reason.
//
// A write:
// - never goes through a symbolic link and never replaces anything but a
//   regular file (it is refused, the link and its target stay as they are);
// - checks every step on the way to the disk: each write, the sync of the
//   written file (fsync), its close and the rename are checked, and any
//   error (a full disk, a quota, a disk or share that fails late) is a
//   failure that leaves the target as it was; after the rename the file
//   must hold exactly the bytes written (and, where the options ask, the
//   folder is synced too, so that the rename itself is on the disk);
// - keeps the permission bits (and, where allowed, the owner) of the file
//   it replaces, unless the options give the bits to use.
//
//     const textfile::Result r = textfile::write(path, text);
//     if (!r.ok)
//         Prompts::message("not saved: " + r.error);

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace textfile {

struct Result {
    bool ok = false;
    QString error;  // empty when ok
    // A write that failed after its file was put in place (the folder's
    // sync, the check of what it holds): the target holds the new file.
    bool placed = false;
};

// How a file's bytes were read as text.
enum class Encoding {
    Utf8,                // well-formed UTF-8 (a UTF-8 byte-order mark dropped)
    Utf8WithStrayBytes,  // UTF-8 but for a few bytes, each read as Windows-1252
    Windows1252,         // the Western European code page
    Utf16LE,             // UTF-16 behind its byte-order mark FF FE
    Utf16BE,             // UTF-16 behind its byte-order mark FE FF
};

// Reads the whole file, as decode() reads its bytes.
Result read(const QString &path, QString *text, Encoding *encoding = nullptr);

// Reads the whole file's bytes as they are.
Result readBytes(const QString &path, QByteArray *bytes);

// The digest of the whole file's bytes, read part by part.
Result digestOf(const QString &path, QCryptographicHash::Algorithm algorithm, QByteArray *digest);

// A file's bytes as text. A byte-order mark decides: UTF-8, UTF-16 LE or
// UTF-16 BE (the mark itself is dropped). Without one, well-formed UTF-8
// is UTF-8. Bytes that hold at least one multi-byte UTF-8 sequence and
// fewer stray bytes (bytes that start no well-formed sequence) than
// multi-byte sequences are UTF-8 whose stray bytes alone are read as
// Windows-1252, each as one character; *strayBytes gets their count (also
// behind a UTF-8 mark). Anything else is Windows-1252 throughout.
//
//     decode("caf\xC3\xA9 \xE9t\xC3\xA9")   // "café été", Utf8WithStrayBytes, 1 stray byte
//     decode("caf\xE9")                  // "café", Windows1252
QString decode(const QByteArray &bytes, Encoding *encoding = nullptr, qsizetype *strayBytes = nullptr);

// Whether bytes are well-formed UTF-8 (no stray, overlong, surrogate or
// out-of-range sequences).
bool isUtf8(const QByteArray &bytes);

// Bytes in Windows-1252 (the Western European code page) as text; the five
// bytes the code page leaves unassigned become the control characters of
// the same number.
QString fromWindows1252(const QByteArray &bytes);

// What the system keeps of a file (looked at without following a link):
// equal stamps mean that nothing wrote, replaced or touched the file in
// between. Times are to the nanosecond.
struct Stamp {
    bool exists = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 modified = 0, changed = 0;
    int permissions = -1;
    bool operator==(const Stamp &) const = default;
};
Stamp stampOf(const QString &path);

struct Options {
    // The permission bits the file gets (e.g. 0600); -1 keeps those of the
    // file replaced, or gives a new file the usual ones.
    int permissions = -1;
    // When set, every byte written is added to it (the digest of what the
    // file holds after a write that succeeded).
    QCryptographicHash *digest = nullptr;
    // Whether the folder is synced after the rename, and its error checked:
    // for the files whose loss is the author's (a few milliseconds each).
    bool syncFolder = false;
    // For a file that other programs may write too (the book): the new
    // file is put in place by exchanging it with the file that stands there
    // (renameat2's RENAME_EXCHANGE), so that a change made to that file up
    // to the last moment is not lost. `displaced` is then called with the
    // path where the replaced file now stands: it may look at it and move
    // it away (to keep it); what is left there is removed. When it fails,
    // the two are exchanged back (the target holds what it held) and the
    // write fails with its reason. Where nothing stands at the target, the
    // file is put there only while nothing does. Where the file system
    // cannot exchange, `lastLook` (when given) is called right before the
    // plain rename, and the write fails when it does.
    std::function<Result(const QString &displaced)> displaced = nullptr;
    std::function<Result()> lastLook = nullptr;
    // Gets the written file's stamp as it stands in place after the rename.
    Stamp *written = nullptr;
    // For tests: called once the file is whole, right before it is put in
    // place.
    std::function<void()> beforePlace = nullptr;
    // When the text written was taken (a save's): carried in the temporary
    // file's name, so that what a write cut short leaves is dated by its
    // text, not by its last write (temporaryOf).
    QDateTime taken = QDateTime();
};

// Writes text whole as UTF-8 without byte-order mark.
Result write(const QString &path, const QString &text, const Options &options = {});
// Writes bytes whole.
Result writeBytes(const QString &path, const QByteArray &bytes, const Options &options = {});
// Writes a text that `produce` hands over part by part (so that a big text
// need not be held whole), as UTF-8; produce stops when put answers false.
using PutText = std::function<bool(QStringView part)>;
Result writeText(const QString &path, const std::function<bool(const PutText &put)> &produce,
                 const Options &options = {});
// The same for bytes handed over part by part.
using PutBytes = std::function<bool(QByteArrayView part)>;
Result writeByteParts(const QString &path, const std::function<bool(const PutBytes &put)> &produce,
                      const Options &options = {});

// A text written whole beside where it goes and not in place yet, for a
// file that replaces nothing the author keeps elsewhere (a recovery copy,
// its note): it is synced aside, then whoever decides that it still goes
// there puts it in place, then its folder is synced. Only then is the
// name durable with its bytes, and only then may the file it replaces be
// removed (removeFile): a power cut at any moment leaves one of the two
// whole. No step needs a lock held across it but the placing, which is a
// rename. One never put in place goes with the object.
//
//     textfile::Aside aside = textfile::writeAside(dated(1), produce, 0600, taken);
//     if (aside.result().ok && aside.sync().ok && stillTheNewest())   // data on the disk
//         aside.place(dated, copyItReplaces);                          // a rename
//     if (aside.settle().ok)                                           // the folder: the name on the disk
//         textfile::removeFile(older);
class Aside {
public:
    Aside() = default;
    Aside(Aside &&other) noexcept;
    Aside &operator=(Aside &&other) noexcept;
    Aside(const Aside &) = delete;
    Aside &operator=(const Aside &) = delete;
    ~Aside();
    // The write's (ok: every byte is written), then the sync's, the
    // placing's and the settling's.
    const Result &result() const { return m_result; }
    // Syncs the written bytes to the disk, before the file is put in place.
    Result sync();
    // Puts it at the first of nameFor(1), nameFor(2), ... (at most 999)
    // where nothing stands, or where `replaces` (a regular file) stands
    // when nameFor gives that name; never over anything else. Answers the
    // path, empty (and result() says why) when none took it.
    QString place(const std::function<QString(int n)> &nameFor, const QString &replaces = {});
    // Once in place: checks that it holds every byte written and syncs its
    // folder (the new name is on the disk).
    Result settle();
    // Where it waits aside (empty once in place or gone).
    QString temporary() const;

private:
    friend Aside writeAside(const QString &path, const std::function<bool(const PutText &put)> &produce,
                            int permissions, const QDateTime &taken);
    void drop();
    int m_fd = -1;
    QByteArray m_temporary;
    qint64 m_written = 0;
    bool m_synced = false;
    QString m_path;  // where it was put (empty: not in place)
    Result m_result;
};
// Writes the text beside `path` (as writeText does, UTF-8, its bits
// `permissions`, `taken` in its temporary name), and leaves it there.
Aside writeAside(const QString &path, const std::function<bool(const PutText &put)> &produce, int permissions = -1,
                 const QDateTime &taken = {});

// Removes the regular file at path (never a link or anything else) and
// syncs its folder, so that the removal is on the disk; a file already gone
// is no failure.
Result removeFile(const QString &path);
// Syncs the folder that holds path (a rename or a removal in it is then on
// the disk).
Result syncFolder(const QString &path);

// Removes what writes cut short left behind in folder (not in its
// subfolders): the temporary files of processes that no longer run, never
// anything else; those for which `spared` (given the name of the file each
// stands for) answers true stay. Answers the names removed.
QStringList removeLeftovers(const QString &folder, const std::function<bool(const QString &target)> &spared = {});
// Whether a file name is one that a write gives its temporary file.
bool isTemporaryName(const QString &name);
// A fresh temporary name beside path, as a write gives it:
// "<folder>/.<name>.vaxo-<this process>-XXXXXX", or with the time its text
// was taken "<folder>/.<name>.vaxo-<this process>-t<ms since the epoch>-XXXXXX"
// (nothing is made).
QString temporaryNameFor(const QString &path, const QDateTime &taken = {});
// What a name tells as a temporary name: whether it is one, the name of
// what it stands for, and whether the process that made it still runs.
// Given the folder it stands in, a process of that number that started
// after the file was last written is another one (the number was given
// again): the file is a leftover.
//     temporaryOf(".howto-epub.vaxo-4242-aB3dE9")  // {true, "howto-epub", <4242 runs>}
//     temporaryOf(".howto-40.qxm.vaxo-4242-t1797508800000-aB3dE9")  // taken 2026-12-17 12:00:00 UTC
struct Temporary {
    bool ours = false;
    QString target;
    bool running = false;
    QDateTime taken;  // when its text was taken (invalid: the name does not say)
};
Temporary temporaryOf(const QString &name, const QString &folder = {});

// Appends one line (text + eol), creating the file when missing; the file
// is rewritten whole with the old content kept (written as `options` say).
Result appendLine(const QString &path, const QString &line, const QString &eol, const Options &options = {});

// Puts the whole file at `from` (a temporary file of this process's, as
// temporaryNameFor names it) in the place of `to`, a new name or a regular
// file, never a link or anything else, and syncs the folder.
Result moveInPlace(const QString &from, const QString &to);

// The permission bits for a folder that holds files with the given bits:
// the owner may do everything; the group and others may list and enter it
// where they may read the files, and write it where they may write them.
// -1 (no bits given) stays -1.
//
//     folderPermissionsFor(0600) == 0700;  folderPermissionsFor(0644) == 0755
int folderPermissionsFor(int filePermissions);

// Makes the folder at path (its parent stands), or keeps the folder that
// stands there, contents and all. With permissions >= 0 a folder made gets
// exactly those bits, and one that stood loses every bit beyond them
// where its owner lets it (it gains none). A link or a file of that name
// is a failure and stays as it is; nothing is made or changed through a
// link.
Result makeFolder(const QString &path, int permissions = -1);

// What stands at path, looked at without following a link.
enum class Kind { Missing, Regular, Link, Other };
Kind kindOf(const QString &path);

// The permission bits of the regular file at path (not followed through a
// link); -1 when there is none.
int permissionsOf(const QString &path);

}  // namespace textfile
