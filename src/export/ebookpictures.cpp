#include "export/ebookpictures.h"

#include "kits/escape.h"
#include "qxm/picturerules.h"

#include <QCryptographicHash>
#include <QUrl>

namespace ebookpictures {

Choice Pictures::choose(const QString &src, const QString &blockText)
{
    if (escape::hasUriScheme(src)) {
        // Converted without an images folder: it has no local copy. Its
        // name is the one the block's text gives it, as typed (the source
        // writes blanks and other letters percent-encoded).
        const QString typed = picturerules::withoutUserInfo(picturerules::webPictureAddress(blockText));
        const QString name = picturerules::nameOfAddress(typed.isEmpty() ? src : typed);
        if (!m_files.contains(name)) {
            m_files.insert(name, QString());
            m_notCopied.push_back({name, QStringLiteral("no images folder")});
        }
        return {{}, picturerules::linkTarget(src), name};
    }
    const QString name = QUrl::fromPercentEncoding(src.toUtf8());
    const QString file = copy(name);
    if (!file.isEmpty())
        return {file, {}, name};
    // The block text writes "<" as "&lt;".
    return {{}, picturerules::linkTarget(escape::decodedReferences(picturerules::webPictureAddress(blockText))), name};
}

QString Pictures::copy(const QString &name)
{
    const auto known = m_files.constFind(name);
    if (known != m_files.cend())
        return *known;
    QString why;
    QString file;
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) {
        why = QStringLiteral("its name is no file name");
    } else if (!m_lookup) {
        why = QStringLiteral("no images folder");
    } else {
        Found f = m_lookup(name);
        const QString type = f.ok ? mediaType(f.bytes) : QString();
        if (!f.ok) {
            why = f.error.isEmpty() ? QStringLiteral("no copy in the images folder") : f.error;
        } else if (type.isEmpty()) {
            why = QStringLiteral("not a JPEG, PNG or GIF picture");
        } else {
            // Two names that map alike (a hash met twice, or names that
            // differ only in letter case, which a disk or a reader may
            // take for one) still get two files.
            const QString base = packageName(name, type);
            file = base;
            const qsizetype dot = base.lastIndexOf(u'.');
            for (int k = 2; m_taken.contains(file.toCaseFolded()); ++k)
                file = dot < 0 ? base + u'-' + QString::number(k)
                               : base.left(dot) + u'-' + QString::number(k) + base.mid(dot);
            m_taken.insert(file.toCaseFolded());
            m_copied.push_back({name, file, std::move(f.bytes), type});
        }
    }
    if (!why.isEmpty())
        m_notCopied.push_back({name, why});
    m_files.insert(name, file);
    return file;
}

namespace {
// A character a file name in a package keeps: an ASCII letter or digit,
// "-", "_" or ".".
bool plainChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
           || c == u'_' || c == u'.';
}
}  // namespace

namespace {
// The extensions of a picture type, its usual one first.
QStringList extensionsOf(const QString &mediaType)
{
    if (mediaType == u"image/png")
        return {QStringLiteral(".png")};
    if (mediaType == u"image/gif")
        return {QStringLiteral(".gif")};
    return {QStringLiteral(".jpg"), QStringLiteral(".jpeg")};
}

// The file name ending with an extension of the type: as it is when it
// has one (in any letter case), else with the type's usual extension in
// place of a picture's or after the name.
QString withExtensionOf(const QString &file, const QString &mediaType)
{
    const QStringList own = extensionsOf(mediaType);
    for (const QString &ext : own)
        if (file.endsWith(ext, Qt::CaseInsensitive) && file.size() > ext.size())
            return file;
    QString stem = file;
    if (picturerules::pictureFileName(file))
        stem.truncate(file.lastIndexOf(u'.'));
    return stem + own.front();
}
}  // namespace

QString packageName(const QString &name, const QString &mediaType)
{
    if (std::all_of(name.cbegin(), name.cend(), plainChar))
        return withExtensionOf(name, mediaType);
    QString plain;
    plain.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (plainChar(name[i])) {
            plain += name[i];
            continue;
        }
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            ++i;  // one character, one "_"
        plain += u'_';
    }
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    const qsizetype dot = plain.lastIndexOf(u'.');
    if (dot <= 0)
        return withExtensionOf(plain + u'-' + hash, mediaType);
    return withExtensionOf(plain.left(dot) + u'-' + hash + plain.mid(dot), mediaType);
}

QString mediaType(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("image/gif");
    return {};
}

}  // namespace ebookpictures
