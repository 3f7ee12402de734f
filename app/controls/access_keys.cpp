/*
 * Gives out menu access keys in caption order, first come, first served; the set of upper-case
 * keys already taken is the only state carried from one caption to the next.
 */
#include "controls/access_keys.h"

#include <QSet>
#include <QStringList>

namespace vantile {

namespace {
bool IsKeyCharacter(QChar c) {
    const char16_t u = c.toUpper().unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}
}  // namespace

QStringList WithAccessKeys(const QStringList& captions) {
    QSet<char16_t> taken;
    QStringList result;
    for (const QString& caption : captions) {
        QString text = caption;
        text.replace(u'&', QStringLiteral("&&"));
        if (caption.isEmpty() || caption == u"-") {
            result.append(caption);
            continue;
        }
        // For "Save" and "Size" this gives "&Save" and "S&ize", as S is taken by then. A doubled
        // "&" is no key character and is stepped over.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (!IsKeyCharacter(c) || taken.contains(c.toUpper().unicode())) continue;
            taken.insert(c.toUpper().unicode());
            text.insert(i, u'&');
            break;
        }
        result.append(text);
    }
    return result;
}

}  // namespace vantile
