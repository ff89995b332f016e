/*
 * Quotes a string as json.dumps does by default, working on UTF-16 units.
 */
#include "PythonJson.h"

namespace PythonJson {

QByteArray string(const QString &text) {
    QByteArray out;
    // This covers the all-ASCII case, the text plus two quotes; escapes only make the array grow.
    out.reserve(text.size() + 2);
    out.append('"');
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'"':
            out.append("\\\"");
            break;
        case u'\\':
            out.append("\\\\");
            break;
        case u'\n':
            out.append("\\n");
            break;
        case u'\r':
            out.append("\\r");
            break;
        case u'\t':
            out.append("\\t");
            break;
        case u'\b':
            out.append("\\b");
            break;
        case u'\f':
            out.append("\\f");
            break;
        default:
            // UTF-16 units are what Python escapes too, so surrogates pass through as pairs.
            if (unit >= 0x20 && unit < 0x7f)
                out.append(char(unit));
            else
                out.append("\\u").append(QByteArray::number(unit, 16).rightJustified(4, '0'));
        }
    }
    out.append('"');
    return out;
}

} // namespace PythonJson
