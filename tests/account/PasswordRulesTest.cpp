/*
 * Checks each of the five password rules on its own for sample passwords, including non-ASCII
 * ones. The rows show that length counts characters as a reader sees them (an emoji, a joined
 * family emoji or a letter with a combining accent each count once) and needs at least eight, that
 * digits from other scripts count as numbers, and that a space counts as a symbol. all() must
 * equal the conjunction of the five checks.
 */
#include "support/TestEnvironment.h"

#include "account/PasswordRules.h"

class PasswordRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
};

void PasswordRulesTest::rules_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("length");
    QTest::addColumn<bool>("uppercase");
    QTest::addColumn<bool>("lowercase");
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("symbol");

    QTest::newRow("all five") << QStringLiteral("Abcdef1!") << true << true << true << true << true;
    QTest::newRow("letters and digit, no symbol")
        << QStringLiteral("Abcdefgh1") << true << true << true << true << false;
    // Seven characters plus one emoji make eight, enough for the length rule.
    QTest::newRow("seven plus an emoji")
        << QStringLiteral("Abcdef1😀") << true << true << true << true << true;
    // The joined family emoji counts as one character, giving seven, which fails the length rule.
    QTest::newRow("family emoji is one character")
        << QStringLiteral("Abcde1👨‍👩‍👧") << false << true << true << true << true;
    // E plus a combining acute accent is one character, so the total is seven; the mark itself
    // counts as no symbol.
    QTest::newRow("accent as a combining mark")
        << QStringLiteral("E\u0301bcdef1") << false << true << true << true << false;
    // The Arabic-Indic digit satisfies the number rule.
    QTest::newRow("Arabic-Indic digit")
        << QStringLiteral("Abcdefg!٣") << true << true << true << true << true;
    QTest::newRow("space counts as symbol")
        << QStringLiteral("Abcdefg 1") << true << true << true << true << true;
    QTest::newRow("no lowercase") << QStringLiteral("ABCDEFG1!") << true << true << false << true << true;
    QTest::newRow("no uppercase") << QStringLiteral("abcdefg1!") << true << false << true << true << true;
    QTest::newRow("seven characters") << QStringLiteral("Abcde1!") << false << true << true << true << true;
    QTest::newRow("empty") << QString() << false << false << false << false << false;
}

void PasswordRulesTest::rules() {
    QFETCH(QString, password);
    QFETCH(bool, length);
    QFETCH(bool, uppercase);
    QFETCH(bool, lowercase);
    QFETCH(bool, number);
    QFETCH(bool, symbol);

    const PasswordChecks checks = checkPassword(password);
    QCOMPARE(checks.length, length);
    QCOMPARE(checks.uppercase, uppercase);
    QCOMPARE(checks.lowercase, lowercase);
    QCOMPARE(checks.number, number);
    QCOMPARE(checks.symbol, symbol);
    // all() holds only when each of the five checks holds.
    QCOMPARE(checks.all(), length && uppercase && lowercase && number && symbol);
}

ORVANE_TEST_MAIN(PasswordRulesTest)
#include "PasswordRulesTest.moc"
