/*
 * Checks small UI building blocks: hex colours parsed by the theme, named symbols that resolve to
 * a file and render a tinted icon, a spinner that turns only while it is on screen, and a phase
 * panel that falls back to a spinner when it has no progress fraction. Each `_data` function fills
 * a table, and the test of the same name runs once per row, fetching that row's values with
 * QFETCH.
 */
#include "WidgetTestMain.h"
#include "ui/PhasePanel.h"
#include "ui/SpinnerView.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QFile>

#include <optional>

// Registers std::optional<double> with Qt's meta-type system so it can be a QTest data column in
// the phase panel cases.
Q_DECLARE_METATYPE(std::optional<double>)

static bool paintsInColour(const QImage &image, const QColor &colour) {
    // Scans row by row and judges only by the first fully opaque pixel, returning whether its RGB
    // matches the colour. An image with no opaque pixel at all yields false, so a blank render
    // fails the check.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255)
                return image.pixelColor(x, y).rgb() == colour.rgb();
    return false;
}

class ComponentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void themeColoursParseHex_data();
    void themeColoursParseHex();
    void everySymbolHasItsFile();
    void spinnerTurnsOnlyWhileShown();
    void phasePanelShowsASpinnerWithoutProgress_data();
    void phasePanelShowsASpinnerWithoutProgress();
};

void ComponentsTest::themeColoursParseHex_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("deep blue") << "#1B6FA8" << QColor(0x1B, 0x6F, 0xA8);
    QTest::newRow("light blue, no hash") << "3AABDC" << QColor(0x3A, 0xAB, 0xDC);
    // Separators between the digits are expected to be dropped, so this row gives the same colour
    // as the first one.
    QTest::newRow("punctuation dropped") << "#1b-6f:a8" << QColor(0x1B, 0x6F, 0xA8);
    // Input that is not hex is expected to come out as opaque black.
    QTest::newRow("not hex") << "#zz" << QColor(0, 0, 0);
}

void ComponentsTest::themeColoursParseHex() {
    QFETCH(QString, hex);
    QFETCH(QColor, expected);
    // Comparing rgba() values checks alpha as well as the three channels, and ignores any
    // difference in colour spec between the two QColors.
    QCOMPARE(Theme::colorFromHex(hex).rgba(), expected.rgba());
}

void ComponentsTest::everySymbolHasItsFile() {
    const QStringList symbols{QStringLiteral("photo.on.rectangle"),
                              QStringLiteral("clock"),
                              QStringLiteral("gearshape"),
                              QStringLiteral("externaldrive"),
                              QStringLiteral("externaldrive.fill"),
                              QStringLiteral("exclamationmark.triangle.fill"),
                              QStringLiteral("arrow.up.to.cloud.fill"),
                              QStringLiteral("chevron.down"),
                              QStringLiteral("terminal"),
                              QStringLiteral("person.fill")};
    for (const QString &symbol : symbols) {
        QVERIFY2(QFile::exists(symbolFile(symbol)), qPrintable(symbol));
        // A 16×16 logical pixmap at device pixel ratio 2.0 holds 32×32 physical pixels, which is
        // the size the next check expects.
        const QImage image = symbolIcon(symbol, Qt::red).pixmap(QSize(16, 16), 2.0).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QVERIFY2(paintsInColour(image, Qt::red), qPrintable(symbol));
    }
    // An unknown name resolves to an empty path.
    QVERIFY(symbolFile(QStringLiteral("no.such.symbol")).isEmpty());
}

void ComponentsTest::spinnerTurnsOnlyWhileShown() {
    SpinnerView spinner;
    // Spinning follows visibility: it is off before the first show, on while shown, and off again
    // once hidden.
    QVERIFY(!spinner.isSpinning());
    spinner.show();
    QVERIFY(spinner.isSpinning());
    spinner.hide();
    QVERIFY(!spinner.isSpinning());
}

void ComponentsTest::phasePanelShowsASpinnerWithoutProgress_data() {
    QTest::addColumn<std::optional<double>>("progress");
    QTest::addColumn<bool>("spinner");
    // An empty optional stands for a total that is not yet known, so the panel shows a spinner
    // instead of a bar.
    QTest::newRow("no total yet") << std::optional<double>() << true;
    QTest::newRow("half way") << std::optional<double>(0.5) << false;
}

void ComponentsTest::phasePanelShowsASpinnerWithoutProgress() {
    QFETCH(std::optional<double>, progress);
    QFETCH(bool, spinner);
    PhasePanel panel;
    // Every field is set with designated initialisers, and only progress varies between rows.
    panel.setContent({.icon = QStringLiteral("arrow.up.to.cloud.fill"),
                      .iconColor = Theme::lightBlue(),
                      .title = QStringLiteral("Uploading to Google Photos…"),
                      .currentFile = QStringLiteral("IMG_0001.JPG"),
                      .xOfY = std::nullopt,
                      .speedLabel = QString(),
                      .etaLabel = QString(),
                      .progress = progress,
                      .accentColor = Theme::lightBlue()});
    QCOMPARE(panel.showsSpinner(), spinner);
    // value_or(0) is the fraction the panel is expected to report: 0 for the empty row and 0.5 for
    // the half-way row.
    QCOMPARE(panel.progress(), progress.value_or(0));
    QCOMPARE(panel.currentFile(), QStringLiteral("IMG_0001.JPG"));
}

ORVANE_WIDGET_TEST_MAIN(ComponentsTest)
#include "ComponentsTest.moc"
