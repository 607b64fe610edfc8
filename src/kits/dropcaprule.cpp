#include "kits/dropcaprule.h"

#include <QChar>

namespace dropcaprule {

namespace {

bool opensADrop(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        return true;
    default:
        return c == u'\u00BF' || c == u'\u00A1' || c == u'"' || c == u'\'';
    }
}

}  // namespace

qsizetype opening(QStringView text)
{
    qsizetype open = 0;
    while (open < text.size() && opensADrop(text.at(open)))
        ++open;
    while (open > 0 && open < text.size() && (text.at(open) == u'\u00A0' || text.at(open) == u'\u202F'))
        ++open;
    if (open >= text.size() || text.at(open).isSpace())
        return 0;
    return open;
}

bool stands(char32_t c)
{
    const QChar::Direction d = QChar::direction(c);
    if (d == QChar::DirR || d == QChar::DirAL)
        return false;
    switch (QChar::script(c)) {
    case QChar::Script_Devanagari:
    case QChar::Script_Bengali:
    case QChar::Script_Gurmukhi:
    case QChar::Script_Gujarati:
    case QChar::Script_Oriya:
    case QChar::Script_Tamil:
    case QChar::Script_Telugu:
    case QChar::Script_Kannada:
    case QChar::Script_Malayalam:
    case QChar::Script_Sinhala:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Tibetan:
    case QChar::Script_Myanmar:
    case QChar::Script_Khmer:
    case QChar::Script_Mongolian:
        return false;
    default:
        return true;
    }
}

}  // namespace dropcaprule
