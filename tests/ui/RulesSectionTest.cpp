/*
 * Checks RulesSection, the panel of archiving rules, against the view model it edits. RulesFixture
 * builds an engine over a scripted library with two albums and shows the panel on it. Tests press
 * the real switches, slider, album rows and keys, then read back both the view model and the
 * widgets. The cases cover the exclusive photos and videos rules, stale-scan marking, slider
 * labels, scan-based subtitles, the album chooser and its focus order, locking during and after a
 * run, and wheel handling. contrast computes the WCAG ratio used to keep locked text readable.
 */
#include "ui/RulesSection.h"
#include "EngineFixture.h"
#include "ScanCounts.h"
#include "WidgetTestMain.h"
#include "ui/AlbumRow.h"
#include "ui/RuleToggle.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// An engine over the scripted library and the panel over it, on screen.
struct RulesFixture {
    // Members are built in declaration order: engine first, then vm referring into it, then the
    // panel over vm.
    RulesFixture()
        : vm(engine.makeEngine())
        , section(vm) {
        // The album list is given to the scripted library after the panel exists. Tests only see
        // album rows once the picker opens and the rows have loaded.
        engine.library.albums = {{QStringLiteral("album-1"), QStringLiteral("Holidays")},
                                 {QStringLiteral("album-2"), QStringLiteral("Family")}};
        section.resize(480, 700);
        section.show();
    }

    // Returns null if no RuleToggle has that name.
    RuleToggle *toggle(const char *name) const { return section.findChild<RuleToggle *>(name); }
    template <typename T> T *child(const char *name) const { return section.findChild<T *>(name); }
    // Clicks the switch inside the RuleToggle, the same control a user would press.
    void flip(const char *name) const { QTest::mouseClick(toggle(name)->toggleSwitch(), Qt::LeftButton); }
    QList<AlbumRow *> albumRows() const { return section.findChildren<AlbumRow *>(); }

    // The order of these members matters: vm and section depend on the ones declared above them.
    EngineFixture engine;
    OrvaneViewModel &vm;
    RulesSection section;
};

// WCAG contrast of `text` (blended over `ground` by its alpha) against `ground`.
double contrast(QColor text, const QColor &ground) {
    // The text colour is blended over the ground by its alpha first. For example, black at alpha
    // 0.5 over white gives a grey of 0.5 per channel.
    const double a = text.alphaF();
    text = QColor::fromRgbF(float(text.redF() * a + ground.redF() * (1 - a)),
                            float(text.greenF() * a + ground.greenF() * (1 - a)),
                            float(text.blueF() * a + ground.blueF() * (1 - a)));
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            // Each sRGB channel is turned into linear light; values at or below 0.03928 fall on
            // the straight part of the curve.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double l1 = luminance(text);
    const double l2 = luminance(ground);
    // The ratio runs from 1 to 21. Black on white gives (1+0.05)/(0+0.05) = 21.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

} // namespace

class RulesSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void photosOnlyAndVideosOnlyExcludeEachOther_data();
    void photosOnlyAndVideosOnlyExcludeEachOther();
    void spaceFlipsAFocusedSwitch();
    void everyRuleEditMarksTheScanStale_data();
    void everyRuleEditMarksTheScanStale();
    void ruleEditBeforeAScanMarksNothing();
    void sliderShowsAgeAndCutoff_data();
    void sliderShowsAgeAndCutoff();
    void subtitlesFollowTheScan_data();
    void subtitlesFollowTheScan();
    void albumChooserOpensWithLoadedAlbumsAndCloses();
    void albumRowsToggleProtection();
    void tabReachesTheAlbumRowsAfterTheirButton();
    void protectingAllAlbumsClosesTheOpenList();
    void lockedRulesCannotBeChanged();
    void wheelMovesTheSliderOnlyWithFocus();
};

void RulesSectionTest::photosOnlyAndVideosOnlyExcludeEachOther_data() {
    QTest::addColumn<bool>("videosBefore");
    QTest::addColumn<bool>("photosBefore");
    QTest::addColumn<QByteArray>("pressed");
    QTest::addColumn<bool>("videosAfter");
    QTest::addColumn<bool>("photosAfter");
    // Turning one of photos only and videos only on turns the other off. Turning photos off leaves
    // videos as it was.
    QTest::newRow("photos on while videos on")
        << true << false << QByteArray("photosOnlyToggle") << false << true;
    QTest::newRow("videos on while photos on")
        << false << true << QByteArray("videosOnlyToggle") << true << false;
    QTest::newRow("videos on from neither")
        << false << false << QByteArray("videosOnlyToggle") << true << false;
    QTest::newRow("photos off touches only itself")
        << false << true << QByteArray("photosOnlyToggle") << false << false;
}

void RulesSectionTest::photosOnlyAndVideosOnlyExcludeEachOther() {
    QFETCH(bool, videosBefore);
    QFETCH(bool, photosBefore);
    QFETCH(QByteArray, pressed);
    QFETCH(bool, videosAfter);
    QFETCH(bool, photosAfter);
    RulesFixture f;
    // The starting state is set through the view model, before any switch is pressed.
    f.vm.setVideosOnly(videosBefore);
    f.vm.setPhotosOnly(photosBefore);

    f.flip(pressed.constData());

    QCOMPARE(f.vm.videosOnly(), videosAfter);
    QCOMPARE(f.vm.photosOnly(), photosAfter);
    QCOMPARE(f.toggle("videosOnlyToggle")->isOn(), videosAfter);
    QCOMPARE(f.toggle("photosOnlyToggle")->isOn(), photosAfter);
}

void RulesSectionTest::spaceFlipsAFocusedSwitch() {
    RulesFixture f;
    ToggleSwitch *favourites = f.toggle("favouritesToggle")->toggleSwitch();
    QCOMPARE(favourites->accessibleName(), QStringLiteral("Protect favourites"));
    // Favourites are skipped by default, and the switch, named "Protect favourites", is on while
    // they are. Space on the focused switch turns both off.
    QVERIFY(f.vm.skipFavourites());
    favourites->setFocus();
    QTest::keyClick(favourites, Qt::Key_Space);
    QVERIFY(!f.vm.skipFavourites());
    QVERIFY(!favourites->isChecked());
}

void RulesSectionTest::everyRuleEditMarksTheScanStale_data() {
    QTest::addColumn<QByteArray>("control");
    QTest::newRow("favourites") << QByteArray("favouritesToggle");
    QTest::newRow("videos only") << QByteArray("videosOnlyToggle");
    QTest::newRow("photos only") << QByteArray("photosOnlyToggle");
    QTest::newRow("skip iCloud downloads") << QByteArray("localOnlyToggle");
    QTest::newRow("protect album photos") << QByteArray("protectAlbumsToggle");
    QTest::newRow("age slider") << QByteArray("ageSlider");
    QTest::newRow("album choice") << QByteArray("album");
}

// Marked stale by the edit, and fresh again once the rules are back to the scan's.
void RulesSectionTest::everyRuleEditMarksTheScanStale() {
    QFETCH(QByteArray, control);
    RulesFixture f;
    // The album case needs protect-all off and the picker open with both rows loaded before the
    // scan, so the edit can click a row.
    if (control == "album") {
        f.vm.setProtectAllAlbums(false);
        QTest::mouseClick(f.child<QPushButton>("albumPickerButton"), Qt::LeftButton);
        QTRY_COMPARE(f.albumRows().size(), 2);
    }
    // The scan records the current rules, so the edits below are compared against them.
    f.engine.scan();
    QVERIFY(!f.vm.settingsChangedAfterScan());

    // edit(true) changes a rule and edit(false) undoes it. The slider moves right then left, an
    // album row is clicked twice, and a switch is flipped twice.
    const auto edit = [&](bool forth) {
        if (control == "ageSlider")
            QTest::keyClick(f.child<QSlider>("ageSlider"), forth ? Qt::Key_Right : Qt::Key_Left);
        else if (control == "album")
            QTest::mouseClick(f.albumRows().first(), Qt::LeftButton);
        else
            f.flip(control.constData());
    };
    edit(true);
    QVERIFY(f.vm.settingsChangedAfterScan());
    if (control == "ageSlider")
        QCOMPARE(f.vm.sliderValue(), 4.0);
    edit(false);
    QVERIFY(!f.vm.settingsChangedAfterScan());
}

void RulesSectionTest::ruleEditBeforeAScanMarksNothing() {
    RulesFixture f;
    // With no scan yet, there is nothing to be stale against, even though the rule did change.
    f.flip("localOnlyToggle");
    QVERIFY(f.vm.localOnly());
    QVERIFY(!f.vm.settingsChangedAfterScan());
}

void RulesSectionTest::sliderShowsAgeAndCutoff_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("age");
    QTest::addColumn<int>("daysBack");
    // Index 0 is 6 months, or 182 days back. Each year is counted as 365 days, so index 3 is 2
    // years (730 days) and index 39 is 20 years (7300 days).
    QTest::newRow("youngest") << 0 << "6 months" << 182;
    QTest::newRow("one year") << 1 << "1 year" << 365;
    QTest::newRow("start value") << 3 << "2 years" << 730;
    QTest::newRow("oldest") << 39 << "20 years" << 7300;
}

void RulesSectionTest::sliderShowsAgeAndCutoff() {
    QFETCH(int, index);
    QFETCH(QString, age);
    QFETCH(int, daysBack);
    RulesFixture f;
    auto *slider = f.child<QSlider>("ageSlider");
    // The slider has 40 positions, 0 to 39.
    QCOMPARE(slider->maximum(), 39);
    slider->setValue(index);

    QCOMPARE(f.vm.sliderValue(), double(index));
    QCOMPARE(f.child<QLabel>("ageLabel")->text(), age);
    // The cutoff month is today minus the days, in the default locale as "MMM yyyy", so the
    // expected text changes with the current date.
    const QString month =
        QLocale().toString(QDate::currentDate().addDays(-daysBack), QStringLiteral("MMM yyyy"));
    QCOMPARE(f.child<QLabel>("cutoffLine")->text(),
             QStringLiteral("Photos and videos taken before ") + month + QStringLiteral(" will be eligible"));
}

void RulesSectionTest::subtitlesFollowTheScan_data() {
    QTest::addColumn<LibraryStats>("stats");
    QTest::addColumn<bool>("protectAll");
    QTest::addColumn<QString>("favourites");
    QTest::addColumn<QString>("localOnly");
    QTest::addColumn<QString>("albums");
    // Before a scan, the favourites and local-only subtitles drop their counts, but the album line
    // still says 0.
    QTest::newRow("before a scan") << LibraryStats{} << true
                                   << "Favourited photos won't be archived or deleted"
                                   << "Only archive photos already downloaded to this Mac"
                                   << "0 photos in albums won't be archived or deleted";
    QTest::newRow("grouped counts")
        << scanStats({.favourited = 1234, .inAlbum = 56789, .readyOriginals = 1500, .optimisedOnly = 2500})
        << true << "1,234 ♥ photos won't be archived or deleted"
        << "Only archive 1,500 photos already on this Mac — skip the 2,500 stored only in iCloud"
        << "56,789 photos in albums won't be archived or deleted";
    // With protect-all off, the album subtitle points to the chooser instead of a count. A count
    // of 1 still reads "photos".
    QTest::newRow("one favourite, chosen albums")
        << scanStats({.favourited = 1, .inAlbum = 3, .readyOriginals = 0, .optimisedOnly = 1}) << false
        << "1 ♥ photos won't be archived or deleted"
        << "Only archive 0 photos already on this Mac — skip the 1 stored only in iCloud"
        << "Choose which albums to protect below";
}

void RulesSectionTest::subtitlesFollowTheScan() {
    QFETCH(LibraryStats, stats);
    QFETCH(bool, protectAll);
    QFETCH(QString, favourites);
    QFETCH(QString, localOnly);
    QFETCH(QString, albums);
    RulesFixture f;
    f.vm.setStats(stats);
    f.vm.setProtectAllAlbums(protectAll);

    QCOMPARE(f.toggle("favouritesToggle")->subtitle(), favourites);
    QCOMPARE(f.toggle("localOnlyToggle")->subtitle(), localOnly);
    QCOMPARE(f.toggle("protectAlbumsToggle")->subtitle(), albums);
    QCOMPARE(f.toggle("videosOnlyToggle")->subtitle(),
             QStringLiteral("Archive videos only — photos will be ignored"));
    QCOMPARE(f.toggle("photosOnlyToggle")->subtitle(),
             QStringLiteral("Archive photos only — videos will be ignored"));
}

void RulesSectionTest::albumChooserOpensWithLoadedAlbumsAndCloses() {
    RulesFixture f;
    auto *chooser = f.child<QWidget>("albumChooser");
    auto *button = f.child<QPushButton>("albumPickerButton");
    auto *list = f.child<QWidget>("albumList");
    QVERIFY(!chooser->isVisible()); // every album is protected

    // Turning protect-all off shows the chooser, but the list stays closed until the button is
    // pressed.
    f.flip("protectAlbumsToggle");
    QVERIFY(chooser->isVisible());
    QVERIFY(!list->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Choose albums…"));
    QCOMPARE(f.child<QLabel>("albumSummary")->text(),
             QStringLiteral("No albums protected — all album photos are eligible"));

    QTest::mouseClick(button, Qt::LeftButton);
    // The button toggles showAlbumPicker in the view model, and its text switches to "Done" while
    // the list is open.
    QVERIFY(f.vm.showAlbumPicker());
    QVERIFY(list->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Done"));
    QTRY_COMPARE(f.albumRows().size(), 2); // the albums the library answered with
    QCOMPARE(f.albumRows().first()->text(), QStringLiteral("Holidays"));

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!f.vm.showAlbumPicker());
    QVERIFY(!list->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Choose albums…"));
}

void RulesSectionTest::albumRowsToggleProtection() {
    RulesFixture f;
    f.vm.setProtectAllAlbums(false);
    QTest::mouseClick(f.child<QPushButton>("albumPickerButton"), Qt::LeftButton);
    QTRY_COMPARE(f.albumRows().size(), 2);
    // The rows follow the library's order: Holidays is album-1 and Family is album-2.
    AlbumRow *holidays = f.albumRows().at(0);
    AlbumRow *family = f.albumRows().at(1);
    auto *summary = f.child<QLabel>("albumSummary");
    QCOMPARE(holidays->statusText(), QStringLiteral("Eligible for archiving"));

    QTest::mouseClick(holidays, Qt::LeftButton);
    // The skip set holds album ids, not their names.
    QCOMPARE(f.vm.albumsToSkip(), StringSet{QStringLiteral("album-1")});
    QCOMPARE(holidays->statusText(), QStringLiteral("Protected"));
    QCOMPARE(summary->text(), QStringLiteral("1 album protected from archiving"));

    QTest::mouseClick(family, Qt::LeftButton);
    QCOMPARE(summary->text(), QStringLiteral("2 albums protected from archiving"));

    QTest::mouseClick(holidays, Qt::LeftButton);
    QCOMPARE(f.vm.albumsToSkip(), StringSet{QStringLiteral("album-2")});
    QCOMPARE(holidays->statusText(), QStringLiteral("Eligible for archiving"));
    QCOMPARE(family->statusText(), QStringLiteral("Protected"));
}

void RulesSectionTest::tabReachesTheAlbumRowsAfterTheirButton() {
    RulesFixture f;
    f.vm.setProtectAllAlbums(false);
    auto *button = f.child<QPushButton>("albumPickerButton");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(f.albumRows().size(), 2); // rows made after the panel
    button->setFocus();
    // Tab from the button lands on the first row. The rows must join the focus chain right after
    // the button, even though they were created later.
    QTest::keyClick(button, Qt::Key_Tab);
    QCOMPARE(f.section.focusWidget(), f.albumRows().at(0));
    QTest::keyClick(f.albumRows().at(0), Qt::Key_Tab);
    QCOMPARE(f.section.focusWidget(), f.albumRows().at(1));
    // Space on a focused row toggles it, just as a click does.
    QTest::keyClick(f.albumRows().at(1), Qt::Key_Space);
    QCOMPARE(f.vm.albumsToSkip(), StringSet{QStringLiteral("album-2")});
}

void RulesSectionTest::protectingAllAlbumsClosesTheOpenList() {
    RulesFixture f;
    f.vm.setProtectAllAlbums(false);
    QTest::mouseClick(f.child<QPushButton>("albumPickerButton"), Qt::LeftButton);
    QVERIFY(f.child<QWidget>("albumList")->isVisible());

    // Turning protect-all back on closes an open picker and hides the chooser.
    f.flip("protectAlbumsToggle");
    QVERIFY(f.vm.protectAllAlbums());
    QVERIFY(!f.vm.showAlbumPicker());
    QVERIFY(!f.child<QWidget>("albumChooser")->isVisible());
}

void RulesSectionTest::lockedRulesCannotBeChanged() {
    RulesFixture f;
    // Protect-all starts on, so it is flipped off to reach the album list.
    f.flip("protectAlbumsToggle");
    QTest::mouseClick(f.child<QPushButton>("albumPickerButton"), Qt::LeftButton);
    QTRY_COMPARE(f.albumRows().size(), 2);
    auto *banner = f.child<QWidget>("lockBanner");
    auto *area = f.child<QWidget>("rulesArea");
    QVERIFY(!banner->isVisible());
    QVERIFY(area->isEnabled());
    // Saved to prove that locking moves nothing.
    const QRect unlocked = area->geometry();

    // Locked with the album list open, as after an export: the notice takes no room of its
    // own (nothing below moves), the panel is drawn by its widgets themselves (no cached
    // picture of the old layout painted over them), and it stays readable.
    f.vm.setExportVerified(true);
    QVERIFY(banner->isVisible());
    QVERIFY(!area->isEnabled());
    QVERIFY(!area->graphicsEffect());
    // Lets pending layout work run before the geometry is compared.
    QTest::qWait(0);
    QCOMPARE(area->geometry(), unlocked);
    auto *list = f.child<QWidget>("albumList");
    QVERIFY(list->isVisible());
    QVERIFY(area->rect().contains(list->geometry()));
    for (QLabel *text : f.toggle("favouritesToggle")->findChildren<QLabel *>()) {
        const QPalette palette = text->palette();
        // 4.5 is the WCAG AA minimum for normal text. It is checked in the Disabled colour group,
        // since the area is disabled while locked.
        QVERIFY2(contrast(palette.color(QPalette::Disabled, QPalette::WindowText),
                          palette.color(QPalette::Disabled, QPalette::Window)) >= 4.5,
                 qPrintable(text->text()));
    }
    // The click has no effect while locked: favourites stay skipped, as they were by default.
    f.flip("favouritesToggle");
    QVERIFY(f.vm.skipFavourites());

    f.vm.setExportVerified(false);
    QVERIFY(area->isEnabled());
    QVERIFY(!banner->isVisible());

    // Locked too while a run works on the scan's lists.
    f.vm.setPhase(AppPhase::Running);
    QVERIFY(banner->isVisible());
    QVERIFY(!area->isEnabled());
    // Going back to Ready unlocks the area.
    f.vm.setPhase(AppPhase::Ready);
    QVERIFY(area->isEnabled());
}

// Scrolling the page past the slider leaves the age alone; with the focus, the wheel moves it.
void RulesSectionTest::wheelMovesTheSliderOnlyWithFocus() {
    RulesFixture f;
    auto *slider = f.child<QSlider>("ageSlider");
    const double before = f.vm.sliderValue();
    const QPointF centre = QPointF(slider->rect().center());
    const auto turn = [&] {
        // A single notch down (angle delta -120) at the slider's centre, with no pixel delta.
        QWheelEvent wheel(centre, slider->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
        // An accepted event means the slider took the turn; an unaccepted one goes on to the
        // widgets around it.
        return wheel.isAccepted();
    };
    QVERIFY(!turn()); // left to the page around it
    QCOMPARE(f.vm.sliderValue(), before);
    QVERIFY(!slider->hasFocus());

    slider->setFocus();
    // Waits because focus may only arrive after the window becomes active.
    QTRY_VERIFY(slider->hasFocus());
    QVERIFY(turn());
    QVERIFY(f.vm.sliderValue() != before);
}

ORVANE_WIDGET_TEST_MAIN(RulesSectionTest)
#include "RulesSectionTest.moc"
