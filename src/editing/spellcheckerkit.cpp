/*
 * Checks spelling over a text and drives a tool-window panel that shows the misspelled word, a
 * correction field and the guesses. Checking uses a dictionary on the GUI thread, while guesses
 * come from a second dictionary that a Guesser opens on a one-thread pool. Each guess request
 * carries a generation number, so a newer request, or the checker's destruction, turns an older
 * one into an empty result. A finished guess reaches the panel through the watcher, and only while
 * the panel still shows that word. The panel's buttons raise signals, which the checker turns into
 * virtual Event_ calls for a subclass.
 */
#include "editing/spellcheckerkit.h"

#include "editing/spelldictionary.h"
#include "editing/spellwalk.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <atomic>
#include <mutex>

namespace {

QString &folderSetting()
{
    // Set to the default folder on first use; setDictionaryFolder replaces it for every checker
    // constructed afterwards.
    static QString folder = SpellDictionary::defaultFolder();
    return folder;
}

// One worker makes the guesses, one word at a time; a request that a newer
// one has overtaken is dropped before it starts.
QThreadPool *guessPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // With a single thread, guesses run one after another and never in parallel.
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

}  // namespace

// The guess side: its own dictionary, opened on the worker at the first
// request, so the checking dictionary is only ever used on the GUI thread.
struct SpellCheckerKit::Guesser {
    QString folder, language;
    // The generation of the newest request; the checker bumps it for each word it shows and on its
    // destruction.
    std::atomic<int> latest{0};
    std::mutex mutex;
    std::unique_ptr<SpellDictionary> dictionary;

    QStringList guess(const QString &word, int generation)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A request that is no longer the newest returns an empty list without touching the
        // dictionary, and the checker skips empty results.
        if (generation != latest.load())
            return {};
        // The dictionary is opened lazily, on the worker, by the first request that is still
        // current.
        if (!dictionary)
            dictionary = std::make_unique<SpellDictionary>(folder, language);
        return dictionary->suggestions(word);
    }
};

// ===== The panel

SpellPanelKit::SpellPanelKit(QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_shown(new QLabel(this))
    , m_field(new QLineEdit(this))
    , m_guesses(new QListWidget(this))
    , m_ignore(new QPushButton(QStringLiteral("Ignore"), this))
    , m_findNext(new QPushButton(QStringLiteral("Find Next"), this))
    , m_correct(new QPushButton(QStringLiteral("Correct"), this))
{
    setObjectName(QStringLiteral("SpellPanel"));
    setWindowTitle(QStringLiteral("Spelling"));
    // The label takes the width the panel has; it never asks for more.
    m_shown->setObjectName(QStringLiteral("misspelled"));
    m_shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_shown->setTextFormat(Qt::PlainText);
    m_field->setObjectName(QStringLiteral("wordfield"));
    m_guesses->setObjectName(QStringLiteral("guesses"));
    m_ignore->setObjectName(QStringLiteral("Ignore"));
    m_findNext->setObjectName(QStringLiteral("FindNext"));
    m_correct->setObjectName(QStringLiteral("Correct"));
    for (QPushButton *b : {m_ignore, m_findNext, m_correct})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ignore);
    buttons->addWidget(m_findNext);
    buttons->addStretch();
    buttons->addWidget(m_correct);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_shown);
    column->addWidget(m_field);
    column->addWidget(m_guesses);
    column->addLayout(buttons);

    // Clearing the list reports an empty current text, which is ignored so the field keeps its
    // word.
    connect(m_guesses, &QListWidget::currentTextChanged, this, [this](const QString &t) {
        if (!t.isEmpty())
            putInField(t);
    });
    // What the author types is what the field holds.
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_fieldWhole = true; });
    connect(m_ignore, &QPushButton::clicked, this, &SpellPanelKit::ignoreAsked);
    connect(m_findNext, &QPushButton::clicked, this, &SpellPanelKit::findNextAsked);
    connect(m_correct, &QPushButton::clicked, this, &SpellPanelKit::correctAsked);
    // Starts the panel empty: the "no misspelling" label, no guesses and an empty field.
    showMisspelling({});
}

QString SpellPanelKit::shownWord(const QString &word)
{
    constexpr qsizetype kEnds = 20;  // characters kept at each end
    // Words of up to 41 characters are shown whole. A 50-character word shows its first 20, an
    // ellipsis, its last 20 and " (50 characters)".
    if (word.size() <= 2 * kEnds + 1)
        return word;
    // Never between the two halves of a surrogate pair.
    qsizetype head = kEnds, tail = word.size() - kEnds;
    // When an end would split a surrogate pair, that end keeps one character fewer.
    if (word[head - 1].isHighSurrogate())
        --head;
    if (word[tail].isLowSurrogate())
        ++tail;
    return word.left(head) + QChar(0x2026) + word.mid(tail)
           + QStringLiteral(" (%1 characters)").arg(word.size());
}

void SpellPanelKit::putInField(const QString &text)
{
    m_field->setText(text);
    // QLineEdit cuts setText at maxLength, so this flag records whether the field lost characters.
    m_fieldWhole = text.size() <= m_field->maxLength();
}

void SpellPanelKit::showMisspelling(const QString &word)
{
    m_word = word;
    QString label = word.isEmpty() ? QStringLiteral("no misspelling") : QStringLiteral("misspelled: ") + shownWord(word);
    // The warning is needed because the field, filled below, holds only the first maxLength
    // characters of such a word.
    if (word.size() > m_field->maxLength())
        label += QStringLiteral(" - longer than the word field holds, so Correct leaves it as it is");
    m_shown->setText(label);
    m_guesses->clear();
    putInField(word);
}

void SpellPanelKit::tellNotCorrected()
{
    m_shown->setText(QStringLiteral("not corrected: %1 is longer than the word field holds (%2 characters)")
                         .arg(shownWord(m_word))
                         .arg(m_field->maxLength()));
}

QString SpellPanelKit::notice() const
{
    return m_shown->text();
}

void SpellPanelKit::setGuesses(const QString &word, const QStringList &guesses)
{
    // A late result for a word that is no longer shown is dropped.
    if (word != m_word)
        return;
    // Signals are blocked so that refilling the list cannot report a current text and overwrite
    // the word field.
    m_guesses->blockSignals(true);
    m_guesses->clear();
    m_guesses->addItems(guesses);
    m_guesses->blockSignals(false);
}

QStringList SpellPanelKit::guesses() const
{
    QStringList out;
    for (int i = 0; i < m_guesses->count(); ++i)
        out << m_guesses->item(i)->text();
    return out;
}

QString SpellPanelKit::wordFieldValue() const
{
    return m_field->text();
}

void SpellPanelKit::setWordFieldValue(const QString &text)
{
    putInField(text);
}

// ===== The checker

SpellCheckerKit::SpellCheckerKit(QWidget *panelOwner)
{
    // The folder is read only here, so a later setDictionaryFolder affects only checkers made
    // afterwards.
    const QString folder = dictionaryFolder();
    const QString language = SpellDictionary::languageFor(folder);
    m_dictionary = std::make_unique<SpellDictionary>(folder, language);
    // The Guesser is shared so that a queued or running guess keeps it alive after the checker is
    // gone.
    m_guesser = std::make_shared<Guesser>();
    m_guesser->folder = folder;
    m_guesser->language = language;
    m_guessWatcher = new QFutureWatcher<QStringList>(this);
    connect(m_guessWatcher, &QFutureWatcher<QStringList>::finished, this, [this] {
        const QFuture<QStringList> f = m_guessWatcher->future();
        // Stale requests yield empty lists, which are skipped here, and setGuesses checks the word
        // once more against the one shown.
        if (f.resultCount() > 0 && m_panel && !f.result().isEmpty())
            m_panel->setGuesses(m_guessWord, f.result());
    });

    // The panel has panelOwner as its parent. m_panel is a QPointer, so the watcher finds it null
    // once the panel is deleted.
    m_panel = new SpellPanelKit(panelOwner);
    connect(m_panel, &SpellPanelKit::ignoreAsked, this, [this] { Event_Ignore(); });
    connect(m_panel, &SpellPanelKit::findNextAsked, this, [this] { Event_FindNext(); });
    connect(m_panel, &SpellPanelKit::correctAsked, this, [this] { Event_Correct(); });
}

SpellCheckerKit::~SpellCheckerKit()
{
    // A guess still being made is dropped; the worker lets go of its
    // dictionary when it ends.
    ++m_guesser->latest;
}

void SpellCheckerKit::setDictionaryFolder(const QString &folder)
{
    folderSetting() = folder;
}

QString SpellCheckerKit::dictionaryFolder()
{
    return folderSetting();
}

int SpellCheckerKit::Tag() const
{
    return m_dictionary->isOpen() ? 1 : 0;
}

QString SpellCheckerKit::dictionaryLookedFor() const
{
    return QDir(dictionaryFolder()).filePath(m_dictionary->language());
}

SpellRangeKit SpellCheckerKit::checkSpellingOfString(QStringView text, qsizetype start)
{
    const spellwalk::Word w = spellwalk::nextMisspelling(text, start, [this](QStringView word) {
        // A word passes when the dictionary accepts it or when ignoreWord was given exactly that
        // text; the ignored set is case-sensitive.
        return m_dictionary->check(word) || m_ignored.contains(word.toString());
    });
    // When there is no misspelling, {0, 0} is stored, so Length() reads 0.
    m_last = w.found() ? SpellRangeKit{w.position, w.length} : SpellRangeKit{};
    return m_last;
}

void SpellCheckerKit::updateSpellingPanelWithMisspelledWord(const QString &word)
{
    m_panel->showMisspelling(word);
    // The generation is bumped before the early return, so even an empty word or a closed
    // dictionary drops any guess still waiting.
    const int generation = ++m_guesser->latest;
    if (word.isEmpty() || !m_dictionary->isOpen())
        return;
    // The watcher hands the next result to the panel under this word.
    m_guessWord = word;
    std::shared_ptr<Guesser> g = m_guesser;
    // The task holds g and its own copy of the word, so everything it reads outlives the checker.
    m_guessWatcher->setFuture(QtConcurrent::run(guessPool(), [g, word, generation] { return g->guess(word, generation); }));
}

QString SpellCheckerKit::WordFieldValue() const
{
    return m_panel->wordFieldValue();
}

void SpellCheckerKit::setWordFieldValue(const QString &text)
{
    m_panel->setWordFieldValue(text);
}

void SpellCheckerKit::ignoreWord(const QString &word)
{
    // This is a set, so ignoring the same word twice changes nothing.
    m_ignored.insert(word);
}
