#pragma once
// The spell checker and its spelling panel: our own layer over a Hunspell
// dictionary (SpellDictionary). The checker finds the next misspelled word
// of a text from a position (the walk of spellwalk.h, words the author
// ignored let pass), hands a word to its panel and raises an event for
// each button of the panel.
//
// The panel (SpellPanelKit) shows the misspelled word, an editable word
// field (the correction) and the dictionary's guesses; choosing a guess
// puts it into the word field. Guesses are slow to make, so they are made
// on a worker thread and fill the list when they arrive; the panel shows
// the word at once.
//
//     MyChecker c(window);                  // a subclass that handles the events
//     if (c.Tag() == 0) ...                 // no dictionary
//     SpellRangeKit r = c.checkSpellingOfString(text, start);
//     if (r.Length) c.updateSpellingPanelWithMisspelledWord(text.mid(r.Location, r.Length));

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class SpellDictionary;

// A misspelling found: position and length in the text searched; a length
// of 0 means none was found.
struct SpellRangeKit {
    qsizetype Location = 0;
    qsizetype Length = 0;
};

class SpellPanelKit : public QWidget {
    Q_OBJECT
public:
    explicit SpellPanelKit(QWidget *parent);

    // The misspelling shown (empty: the panel is emptied). The word field
    // takes the word; the guesses are cleared until setGuesses.
    void showMisspelling(const QString &word);
    QString misspelling() const { return m_word; }
    // The guesses for `word`, taken only while it is still the one shown.
    void setGuesses(const QString &word, const QStringList &guesses);
    QStringList guesses() const;

    QString wordFieldValue() const;
    void setWordFieldValue(const QString &text);
    // Whether the word field holds in full what was put into it (a word
    // longer than the field's maxLength is cut there) or what the author
    // typed or chose since.
    bool wordFieldIsWhole() const { return m_fieldWhole; }
    // Says in the panel that the misspelling shown was not corrected: it is
    // longer than the word field holds.
    void tellNotCorrected();
    // A word as the panel's labels show it: a long one shortened in the
    // middle, with its length, so it never widens the panel.
    static QString shownWord(const QString &word);
    QString notice() const;

    QLineEdit *wordField() const { return m_field; }
    QPushButton *ignoreButton() const { return m_ignore; }
    QPushButton *findNextButton() const { return m_findNext; }
    QPushButton *correctButton() const { return m_correct; }

signals:
    void ignoreAsked();
    void findNextAsked();
    void correctAsked();

private:
    void putInField(const QString &text);
    QString m_word;
    bool m_fieldWhole = true;
    QLabel *m_shown;
    QLineEdit *m_field;
    QListWidget *m_guesses;
    QPushButton *m_ignore, *m_findNext, *m_correct;
};

class SpellCheckerKit : public QObject {
    Q_OBJECT
public:
    // Opens the dictionary (the locale's, else en_US, from
    // dictionaryFolder()); the panel is made as a tool window of
    // `panelOwner`.
    explicit SpellCheckerKit(QWidget *panelOwner);
    ~SpellCheckerKit() override;

    // Where the dictionaries are looked up (the system's folder unless
    // set; tests point it elsewhere).
    static void setDictionaryFolder(const QString &folder);
    static QString dictionaryFolder();

    // Not 0 when a dictionary is loaded.
    int Tag() const;
    // The dictionary that was looked for, as a path without extension.
    QString dictionaryLookedFor() const;

    SpellPanelKit *spellingPanel() const { return m_panel; }

    // The first misspelled word of text at or after `start`; Length 0
    // when none lies between start and the end. Location() and Length()
    // keep the result.
    SpellRangeKit checkSpellingOfString(QStringView text, qsizetype start);
    qsizetype Location() const { return m_last.Location; }
    qsizetype Length() const { return m_last.Length; }

    // Shows the word in the panel as the current misspelling and asks for
    // its guesses; an empty word empties the panel.
    void updateSpellingPanelWithMisspelledWord(const QString &word);
    QString WordFieldValue() const;
    void setWordFieldValue(const QString &text);
    // Later checks let this word pass.
    void ignoreWord(const QString &word);

protected:
    // The panel's buttons.
    virtual void Event_Ignore() {}
    virtual void Event_FindNext() {}
    virtual void Event_Correct() {}

private:
    struct Guesser;
    std::unique_ptr<SpellDictionary> m_dictionary;
    std::shared_ptr<Guesser> m_guesser;
    QFutureWatcher<QStringList> *m_guessWatcher = nullptr;
    QString m_guessWord;
    QSet<QString> m_ignored;
    SpellRangeKit m_last;
    QPointer<SpellPanelKit> m_panel;
};
