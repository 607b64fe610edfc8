#include "editing/spelldictionary.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

#include <hunspell/hunspell.hxx>

namespace {

bool readable(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isReadable();
}

// Hunspell's names for the encodings that Qt knows by another name.
QByteArray codecName(const std::string &hunspellName)
{
    const QByteArray n = QByteArray::fromStdString(hunspellName).trimmed();
    if (n.compare("microsoft-cp1251", Qt::CaseInsensitive) == 0)
        return "windows-1251";
    if (n.compare("TIS620-2533", Qt::CaseInsensitive) == 0)
        return "TIS-620";
    return n.isEmpty() ? QByteArray("ISO8859-1") : n;
}

// Hunspell keeps the case tables of its UTF-8 dictionaries in one table
// for the process, made by the first dictionary opened and freed by the
// last one closed, counted without a lock: dictionaries opened or closed
// on two threads at once (the checker's and the guesser's) can free it
// under an open one. They are opened and closed one at a time.
std::mutex &openingLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

void SpellDictionary::HunspellClose::operator()(Hunspell *h) const
{
    const std::lock_guard<std::mutex> opening(openingLock());
    delete h;
}

SpellDictionary::SpellDictionary(const QString &folder, const QString &language)
    : m_language(language)
    , m_aff(QDir(folder).filePath(language + QStringLiteral(".aff")))
    , m_dic(QDir(folder).filePath(language + QStringLiteral(".dic")))
{
    if (!readable(m_aff) || !readable(m_dic))
        return;
    std::unique_ptr<Hunspell, HunspellClose> h;
    {
        const std::lock_guard<std::mutex> opening(openingLock());
        h.reset(new Hunspell(QFile::encodeName(m_aff).constData(), QFile::encodeName(m_dic).constData()));
    }
    const QByteArray codec = codecName(h->get_dict_encoding());
    m_encoder = QStringEncoder(codec.constData());
    m_decoder = QStringDecoder(codec.constData());
    if (!m_encoder.isValid() || !m_decoder.isValid())
        return;
    m_hunspell = std::move(h);
}

SpellDictionary::~SpellDictionary() = default;

std::optional<std::string> SpellDictionary::encoded(QStringView word)
{
    if (!m_hunspell)
        return std::nullopt;
    m_encoder.resetState();
    const QByteArray bytes = m_encoder.encode(word);
    if (m_encoder.hasError())
        return std::nullopt;
    return bytes.toStdString();
}

bool SpellDictionary::check(QStringView word)
{
    const std::optional<std::string> w = encoded(word);
    return !w || m_hunspell->spell(*w);
}

QStringList SpellDictionary::suggestions(QStringView word)
{
    QStringList out;
    const std::optional<std::string> w = encoded(word);
    if (!w)
        return out;
    for (const std::string &s : m_hunspell->suggest(*w)) {
        m_decoder.resetState();
        out << m_decoder.decode(QByteArrayView(s.data(), qsizetype(s.size())));
    }
    return out;
}

QString SpellDictionary::defaultFolder()
{
    return QStringLiteral("/usr/share/hunspell");
}

QString SpellDictionary::languageFor(const QString &folder, const QLocale &locale)
{
    const QString wanted = locale.name();
    const QDir dir(folder);
    if (readable(dir.filePath(wanted + QStringLiteral(".aff"))) && readable(dir.filePath(wanted + QStringLiteral(".dic"))))
        return wanted;
    return QStringLiteral("en_US");
}
