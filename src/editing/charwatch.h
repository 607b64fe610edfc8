#pragma once
// Tells a change of a document's characters from a change of its formats
// alone. QTextDocument reports both alike (contentsChange with as many
// characters removed as added, textChanged in either case); the watch
// keeps the characters it last saw and compares the changed range, so a
// colour, a style or a font put on the text is no change.
//
//     auto *watch = new CharWatch(edit->document());
//     connect(watch, &CharWatch::charactersChanged, ...);

#include <QObject>
#include <QPointer>
#include <QString>

class QTextDocument;

class CharWatch : public QObject {
    Q_OBJECT
public:
    // Watches doc (and is owned by it).
    explicit CharWatch(QTextDocument *doc);

    // The characters as last seen (paragraph breaks as U+2029).
    const QString &characters() const { return m_text; }

signals:
    // Some character was inserted, removed or replaced by another.
    void charactersChanged();

private:
    void onContentsChange(int position, int removed, int added);
    QString range(int position, int length) const;

    QPointer<QTextDocument> m_doc;
    QString m_text;
};
