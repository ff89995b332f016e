/*
 * Judges a password against the five rules by walking its grapheme clusters and classifying each
 * one by its first code point, so an emoji or an accented letter made of several code points
 * counts as one character.
 */
#include "account/PasswordRules.h"

#include <QChar>
#include <QList>
#include <QTextBoundaryFinder>

PasswordChecks checkPassword(const QString &password) {
    PasswordChecks checks;
    qsizetype characters = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, password);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        // A character is what its base code point is: "É" written as E + accent is uppercase.
        const char32_t base = password.mid(start, end - start).toUcs4().value(0);
        start = end;
        ++characters;
        const bool letter = QChar::isLetter(base);
        const bool number = QChar::isNumber(base);
        checks.uppercase |= QChar::isUpper(base);
        checks.lowercase |= QChar::isLower(base);
        checks.number |= number;
        checks.symbol |= !letter && !number;
    }
    // Eight or more clusters: "Ab1!" gives 4 and fails, while "Ab1!Ab1!" gives 8 and passes.
    checks.length = characters > 7;
    return checks;
}
