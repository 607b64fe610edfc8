#pragma once
// Keeps a document's characters as they change, and tells a change of
// characters from a change of formats alone. QTextDocument reports both
// alike (contentsChange with as many characters removed as added,
// textChanged in either case); the watch keeps the characters it last saw
// and compares the changed range, so a colour, a style or a font put on
// the text is no change.
//
// What it keeps is the document's text as a reader takes it: handed out
// whole, shared, and never read from the document again (a huge book is
// read once, then kept up by its edits). A huge text handed out gets a
// spare copy made beside the window at once, which the next edit takes;
// edits that come before the copy is there wait and go in once it is, so
// no keystroke copies a huge book.
//
//     auto *watch = new CharWatch(edit->document(), CharWatch::Reading::AsText);
//     connect(watch, &CharWatch::charactersChanged, ...);
//     const QString text = watch->text();   // shared, no copy

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QTextDocument;

class CharWatch : public QObject {
    Q_OBJECT
public:
    // How the characters are kept: as the document holds them (paragraph
    // breaks as U+2029), or as the text areas read them (every paragraph
    // and line break a "\n", the stand-ins of the characters kept apart,
    // editing/keptchars.h, the characters they stand for).
    enum class Reading { Raw, AsText };

    // Watches doc (and is owned by it).
    explicit CharWatch(QTextDocument *doc, Reading reading = Reading::Raw);
    ~CharWatch() override;

    // The characters now, shared (no copy).
    QString text();
    // The same; kept for the watch's first use.
    QString characters() { return text(); }

    // The watch of a document, when it has one.
    static CharWatch *of(const QTextDocument *doc);

    // Texts shorter than this are copied at once when an edit finds them
    // held elsewhere; longer ones beside the window.
    static constexpr qsizetype kCopyBeside = 256 * 1024;

signals:
    // Some character was inserted, removed or replaced by another.
    void charactersChanged();

private:
    struct Edit {
        qsizetype at, gone;
        QString now;
    };
    void onContentsChange(int position, int removed, int added);
    QString range(int position, int length) const;
    QString read(QString raw) const;
    QString wholeDocument() const;
    // The copy made beside the window, with the edits that waited for it.
    void takeCopy();
    void apply(const Edit &e);
    // While a copy is made: the character at p of the text of now (the
    // text handed out with the edits that wait), and whether chars stand
    // at `at` in it.
    QChar charNow(qsizetype p) const;
    bool sameAsNow(qsizetype at, const QString &chars) const;
    // How many character reads a comparison through the waiting edits may
    // take before it waits for the copy instead.
    static constexpr qsizetype kCompareWaiting = 4 * 1024 * 1024;
    qsizetype docLength() const;

    QPointer<QTextDocument> m_doc;
    Reading m_reading;
    QString m_text;
    // While a copy is made: the edits that come meanwhile, and the length
    // the text has with them.
    QFuture<QString> m_copy;
    std::vector<Edit> m_waiting;
    qsizetype m_length = 0;
};
