#pragma once
// A folder replaced whole: what a product folder (an e-book set) holds is
// either all of the new one or all of the earlier one, never a mix.
//
// The new folder is written in a hidden folder beside the target
// (".<name>.vaxo-<process>-XXXXXX", as the temporary files of textfile
// are named); every file of the earlier folder that the new one does not
// write is carried over into it (a hard link, else a copy), so that what
// the author put into the folder stays (one it writes anew, under the
// name the caller gives it, where the caller keeps it); then the new folder takes the
// target's place in one step (an exchange of the two), and the earlier one
// goes. Where the file system cannot exchange, two renames: the earlier
// folder aside, under a name made from the new one's
// ("..<name>.vaxo-<process>-XXXXXX.vaxo-<process>-YYYYYY"), then the new
// one in. Any failure before the new folder is in place leaves the earlier
// one as it was, and removes the hidden one. A target that is a link to a
// folder stays a link: the folder it leads to is renewed.
//
//     const wholefolder::Result r = wholefolder::renew(desktop + "/howto-epub", 0700,
//         [&](const QString &folder) { return writeEverything(folder); },   // "" when written
//         [&](const QString &relative) { return relative == "old.jpg"; });  // not carried over
//     if (!r.ok) tell("howto-epub was not renewed: " + r.error);
//
// A process killed while it writes leaves its hidden folders; the next
// start (removeLeftovers) knows them by their names, and one still being
// written by the mark it holds until it is synced whole: that one goes; a
// whole one is put back where no folder stands, the earlier folder first,
// and goes only where the folder that stands holds every name it holds.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace wholefolder {

// A folder of the author's that renew() never renews through a link: a
// link that leads to it, or to a folder above it (or, with `inside`, to a
// folder in it), is not followed, and the message says which it is.
struct Guarded {
    QString path;
    QString name;         // as the message names it: "the Desktop"
    bool inside = false;  // the folders in it too
};

struct Result {
    bool ok = false;
    QString error;         // why the folder was not renewed (empty when ok)
    bool stopped = false;  // stopped on request before it was put in place
    // The earlier files that the new folder wrote anew and that were kept
    // beside them (keptAs), each "relative (kept as other)".
    QStringList kept = {};
};

// The name (relative to the folder) under which an earlier file that the
// new folder writes anew is kept, given when it was last written and the
// attempt n (from 1: another name for each name taken); empty where the
// new file may replace it.
using KeptAs = std::function<QString(const QString &relative, const QDateTime &when, int n)>;

// `fill` writes the new folder's files into the (hidden, empty) folder it
// is given and answers why it could not ("" when all is written);
// `dropped` names the files of the earlier folder (by their path relative
// to it) that are not carried over. `permissions` are the folder's bits
// (-1: the usual ones); a folder that stood keeps no bit beyond them.
// `stop`, when set before the new folder is in place, leaves the earlier
// one as it was. A link at path is not followed to a `guarded` folder.
// An earlier file that the new folder writes anew is carried over under
// the name `keptAs` gives it, unless the new one holds the same bytes.
Result renew(const QString &path, int permissions, const std::function<QString(const QString &folder)> &fill,
             const std::function<bool(const QString &relative)> &dropped = {},
             const std::atomic<bool> *stop = nullptr, const QList<Guarded> &guarded = {},
             const KeptAs &keptAs = {});

// Where renew(path) puts the new folder: path itself, or the folder that
// a link at path leads to. Empty where it is a link that leads to no
// folder, to a guarded one, or to one that holds the link (*why tells
// which, naming the link).
QString renewedFolder(const QString &path, QString *why = nullptr, const QList<Guarded> &guarded = {});

// A hidden folder that a start keeps.
struct Kept {
    QString name;          // the hidden folder's name
    QString product;       // the name of the folder it was made for
    QStringList lacking;   // what it holds that the folder standing there lacks ("mine/" for a folder)
    QString why;           // or why it could not be put back where no such folder stands
};

struct Leftovers {
    QStringList removed;   // names removed
    QStringList putBack;   // folders put back whole from a hidden one, by name
    QList<Kept> kept;
};

// Tidies what writes cut short left in folder (not in its subfolders),
// never anything named otherwise: the temporary files of processes no
// longer running go, and so do their hidden folders still being written.
// A whole hidden folder (an earlier folder set aside, a new one that did
// not take its place) is put back where no folder of its name stands, the
// earlier folder first; it is removed only where the folder standing there
// holds every name it holds (also those of its subfolders), and kept
// otherwise. Temporary files for which `spared` (given the name of the
// file each stands for) answers true stay, for the caller to judge.
Leftovers removeLeftovers(const QString &folder, const std::function<bool(const QString &target)> &spared = {});

// For tests: called with the hidden folder once it is whole, right before
// it takes the target's place.
void setBeforePlaceHook(std::function<void(const QString &hidden)> hook);
// For tests: called with the earlier folder once it is set aside (where
// the file system cannot exchange), before the new one takes its place.
void setAsideHook(std::function<void(const QString &aside)> hook);

}  // namespace wholefolder
