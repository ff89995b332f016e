/*
 * Checks LogSection, the collapsible activity log over a view model. Lines from appendLog reach
 * the list's model with their colour, an icon and accessible text. The section's toggle expands
 * and collapses the list, and the view follows new lines to the bottom. init builds a new fixture,
 * engine and shown section for every test. cleanup destroys the section before the fixture it was
 * built on.
 */
#include "ui/LogSection.h"
#include "EngineFixture.h"
#include "WidgetTestMain.h"
#include "ui/RotatingSymbol.h"
#include "ui/Theme.h"

#include <QIcon>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

class LogSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void toggleShowsAndHidesTheLog();
    void linesCarryTheirColour_data();
    void linesCarryTheirColour();
    void diskCharacterIsDrawnAsASymbol();
    void newLineWhileExpandedScrollsToTheBottom();
    void appendsArriveTogetherAndEmptyingResets();

private:
    // Looked up by object name on each call, so tests always reach the section's current child.
    QPushButton *toggle() const { return section->findChild<QPushButton *>(QStringLiteral("logToggle")); }
    QListView *list() const { return section->findChild<QListView *>(QStringLiteral("logList")); }
    void appendLines(int count) {
        for (int i = 0; i < count; ++i)
            vm->appendLog(QStringLiteral("Line %1").arg(i), LogColour::Secondary);
    }

    // Held by unique_ptr so init can replace them and cleanup can tear them down in a set order.
    std::unique_ptr<EngineFixture> fixture;
    OrvaneViewModel *vm = nullptr;
    std::unique_ptr<LogSection> section;
};

void LogSectionTest::init() {
    fixture = std::make_unique<EngineFixture>();
    vm = &fixture->makeEngine();
    section = std::make_unique<LogSection>(*vm);
    section->resize(500, 220);
    section->show();
    // Waits until the window is on screen, so sizes and scroll ranges are real when tests read
    // them.
    QVERIFY(QTest::qWaitForWindowExposed(section.get()));
}

void LogSectionTest::cleanup() {
    section.reset();
    fixture.reset();
}

void LogSectionTest::toggleShowsAndHidesTheLog() {
    QVERIFY(!section->isExpanded());
    QCOMPARE(toggle()->accessibleName(), QStringLiteral("Show activity log"));
    QVERIFY(list()->isHidden());
    auto *chevron = section->findChild<RotatingSymbol *>(QStringLiteral("logChevron"));
    // The chevron's target angle is 0 degrees when collapsed and 180 when expanded.
    QCOMPARE(chevron->targetAngle(), 0.0);

    QTest::mouseClick(toggle(), Qt::LeftButton);
    QVERIFY(section->isExpanded());
    QCOMPARE(toggle()->accessibleName(), QStringLiteral("Hide activity log"));
    QCOMPARE(chevron->targetAngle(), 180.0);
    QVERIFY(!list()->isHidden());
    // Expanded inside a 220-pixel-tall section, the list takes 160 pixels.
    QCOMPARE(list()->height(), 160);

    toggle()->setFocus();
    // Space on the focused toggle collapses the section just as the mouse click expanded it.
    QTest::keyClick(toggle(), Qt::Key_Space);
    QVERIFY(!section->isExpanded());
    QCOMPARE(chevron->targetAngle(), 0.0);
    QCOMPARE(toggle()->accessibleName(), QStringLiteral("Show activity log"));
    QVERIFY(list()->isHidden());
}

void LogSectionTest::linesCarryTheirColour_data() {
    QTest::addColumn<LogColour>("colour");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("progress") << LogColour::Secondary << Theme::secondaryText();
    QTest::newRow("success") << LogColour::Green << Theme::green();
    QTest::newRow("warning") << LogColour::Orange << Theme::orange();
    QTest::newRow("failure") << LogColour::Red << Theme::red();
}

void LogSectionTest::linesCarryTheirColour() {
    QFETCH(LogColour, colour);
    QFETCH(QColor, expected);
    vm->appendLog(QStringLiteral("✓ Done"), colour);
    // Waits because appended lines reach the model after appendLog returns.
    QTRY_COMPARE(list()->model()->rowCount(), 1);
    const QModelIndex index = list()->model()->index(0, 0);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), QStringLiteral("✓ Done"));
    QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(), expected);
}

// The disk character has no picture in the fonts at hand (an empty box): the line shows the
// app's drive symbol instead, and a screen reader still gets the whole line.
void LogSectionTest::diskCharacterIsDrawnAsASymbol() {
    const QString line = QStringLiteral("💾 Space — dest: 1.00 GB free, Mac: 2.00 GB free");
    vm->appendLog(line, LogColour::Secondary);
    vm->appendLog(QStringLiteral("✓ Done"), LogColour::Green);
    QTRY_COMPARE(list()->model()->rowCount(), 2);
    const QModelIndex space = list()->model()->index(0, 0);
    // The disk character is stripped from the shown text, and its place is taken by the icon in
    // DecorationRole.
    QCOMPARE(space.data(Qt::DisplayRole).toString(),
             QStringLiteral("Space — dest: 1.00 GB free, Mac: 2.00 GB free"));
    QVERIFY(!space.data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(space.data(Qt::AccessibleTextRole).toString(), line);
    // A line without the disk character carries no decoration at all.
    QVERIFY(list()->model()->index(1, 0).data(Qt::DecorationRole).isNull());
}

void LogSectionTest::newLineWhileExpandedScrollsToTheBottom() {
    appendLines(50);
    QTest::mouseClick(toggle(), Qt::LeftButton);
    QScrollBar *bar = list()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());

    // Scrolled back to the top first, so the following check proves the new line brought the view
    // down again.
    bar->setValue(0);
    vm->appendLog(QStringLiteral("⚠ A newer line"), LogColour::Orange);
    QTRY_COMPARE(bar->value(), bar->maximum());
    // Rules out a pass where the maximum is still 0 and nothing scrolled.
    QVERIFY(bar->value() > 0);
}

void LogSectionTest::appendsArriveTogetherAndEmptyingResets() {
    QAbstractItemModel *model = list()->model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    // Lines appended in one go reach the view as one insertion.
    appendLines(3);
    QTRY_COMPARE(model->rowCount(), 3);
    // Three appends reach the model as one rowsInserted signal and no reset.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 0);

    // A new scan empties the log.
    vm->setLogLines({});
    // setLogLines takes effect at once, without waiting, and empties the model through a reset.
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(reset.count(), 1);

    // A list replaced by one of the same length is read again.
    appendLines(2);
    vm->setLogLines({{QStringLiteral("a"), LogColour::Green}, {QStringLiteral("b"), LogColour::Red}});
    // Replacing two lines with two others still resets, so the view re-reads rows even when the
    // count is unchanged.
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("b"));
}

ORVANE_WIDGET_TEST_MAIN(LogSectionTest)
#include "LogSectionTest.moc"
