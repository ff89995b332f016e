/*
 * Checks the welcome sheet shown on first launch. The first test reads its fixed content: title,
 * subtitle, the three numbered steps in child order, and the tip banner. It also checks that no
 * label carries a banned product name. The second test tries each way out (the Get Started button,
 * Return and Escape) and checks that each one hides the sheet and emits dismissed exactly once.
 */
#include "ui/OnboardingView.h"
#include "WidgetTestMain.h"
#include "ui/InfoBanner.h"
#include "ui/OnboardingStep.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

class OnboardingViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheTourUnderTheProductName();
    void everyWayOutReportsDismissedOnce_data();
    void everyWayOutReportsDismissedOnce();
};

void OnboardingViewTest::showsTheTourUnderTheProductName() {
    OnboardingView sheet;
    QVERIFY(sheet.isModal());
    QCOMPARE(sheet.findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Welcome to Orvane"));
    QCOMPARE(sheet.findChild<QLabel *>(QStringLiteral("subtitle"))->text(),
             QStringLiteral(
                 "Archive your old photos and videos to an external SSD,\nthen free up iCloud storage — "
                 "safely."));

    // The expected number, icon name, title and description of each step, as the sheet should show
    // them.
    struct Step {
        QString number, icon, title, description;
    };
    const QList<Step> expected{
        {"1", "magnifyingglass", "Scan your library",
         "Orvane analyses your Photos library and identifies old originals ready to archive based on your "
         "rules."},
        {"2", "externaldrive.fill", "Export to SSD",
         "Originals are downloaded from iCloud and copied to your external drive, organised by year and "
         "month."},
        {"3", "icloud", "Free iCloud storage",
         "Once verified on your SSD, delete the originals from iCloud to reclaim storage space."},
    };
    // The steps are matched by position, so they must sit among the sheet's children in the order
    // 1, 2, 3.
    const QList<OnboardingStep *> steps = sheet.findChildren<OnboardingStep *>();
    QCOMPARE(steps.size(), expected.size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QCOMPARE(steps[i]->number(), expected[i].number);
        QCOMPARE(steps[i]->icon(), expected[i].icon);
        QCOMPARE(steps[i]->title(), expected[i].title);
        QCOMPARE(steps[i]->description(), expected[i].description);
    }

    const auto *tip = sheet.findChild<InfoBanner *>(QStringLiteral("tipBanner"));
    QCOMPARE(tip->message(),
             QStringLiteral("Enable Optimise Mac Storage in Photos > Settings > iCloud. This lets "
                            "Orvane download large libraries in chunks without filling your Mac."));
    // The failure message prints the offending label's text.
    for (const QLabel *label : sheet.findChildren<QLabel *>())
        QVERIFY2(!label->text().contains(QStringLiteral("Tessary")), qPrintable(label->text()));
}

void OnboardingViewTest::everyWayOutReportsDismissedOnce_data() {
    QTest::addColumn<int>("key"); // 0: click "Get Started"
    QTest::newRow("Get Started") << 0;
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void OnboardingViewTest::everyWayOutReportsDismissedOnce() {
    QFETCH(int, key);

    OnboardingView sheet;
    QSignalSpy dismissed(&sheet, &OnboardingView::dismissed);
    sheet.show();
    auto *getStarted = sheet.findChild<QPushButton *>(QStringLiteral("getStartedButton"));
    QCOMPARE(getStarted->text(), QStringLiteral("Get Started"));
    // Being the default button is what lets Return close the sheet the same way a click does.
    QVERIFY(getStarted->isDefault());
    // A key of 0 means the button is clicked; any other value is sent as a keypress to the sheet.
    if (key)
        QTest::keyClick(&sheet, Qt::Key(key));
    else
        QTest::mouseClick(getStarted, Qt::LeftButton);
    // Exactly one dismissed signal per way out. For example, Escape must not report twice.
    QCOMPARE(dismissed.size(), 1);
    QVERIFY(!sheet.isVisible());
}

ORVANE_WIDGET_TEST_MAIN(OnboardingViewTest)
#include "OnboardingViewTest.moc"
