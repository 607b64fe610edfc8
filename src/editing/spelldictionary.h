#pragma once
// A Hunspell dictionary, opened by language from a dictionary folder
// (<folder>/<language>.aff and .dic). Words go to Hunspell in the
// dictionary's own encoding and suggestions come back as QStrings.
//
//     SpellDictionary d(SpellDictionary::defaultFolder(), QStringLiteral("en_US"));
//     if (d.isOpen() && !d.check(u"tset")) suggestions = d.suggestions(QStringLiteral("tset"));

#include <QLocale>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <string>

class Hunspell;

class SpellDictionary {
public:
    SpellDictionary(const QString &folder, const QString &language);
    ~SpellDictionary();
    SpellDictionary(const SpellDictionary &) = delete;
    SpellDictionary &operator=(const SpellDictionary &) = delete;

    // Whether both files were there and their encoding is one we can write.
    bool isOpen() const { return m_hunspell != nullptr; }
    QString language() const { return m_language; }
    QString affPath() const { return m_aff; }
    QString dicPath() const { return m_dic; }

    // A word the dictionary knows; a word its encoding cannot hold is let
    // pass (the dictionary cannot judge it).
    bool check(QStringView word);
    // Hunspell's suggestions, best first (slow: tens to hundreds of ms).
    QStringList suggestions(QStringView word);

    // Where the system's dictionaries are.
    static QString defaultFolder();
    // The language to open: the locale's when its dictionary is in the
    // folder, else en_US.
    static QString languageFor(const QString &folder, const QLocale &locale = QLocale());

private:
    // The word in the dictionary's encoding; none when there is no
    // dictionary or the encoding cannot hold the word.
    std::optional<std::string> encoded(QStringView word);

    QString m_language, m_aff, m_dic;
    struct HunspellClose {
        void operator()(Hunspell *h) const;
    };
    std::unique_ptr<Hunspell, HunspellClose> m_hunspell;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};
