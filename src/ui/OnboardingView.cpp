/*
 * Builds the first-launch dialog from top to bottom: the app symbol, a title, a subtitle, three
 * OnboardingStep rows, a tip banner and a default "Get Started" button that accepts. Its size is
 * fixed once, in the constructor. Each time it is shown, it filters its parent's top-level window
 * and re-centres whenever that window moves or resizes. done() emits dismissed after the base
 * class has closed the dialog, so every way of closing ends in that one signal.
 */
#include "ui/OnboardingView.h"

#include "ui/ButtonStyles.h"
#include "ui/InfoBanner.h"
#include "ui/OnboardingStep.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The fixed width. The constructor derives the height from it.
constexpr int sheetWidth = 500;

// Used for the title and the subtitle: a new label with the given font and its text centred.
QLabel *makeCentredLabel(const QString &text, double points, QFont::Weight weight) {
    auto *label = new QLabel(text);
    label->setFont(Theme::font(points, weight));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

OnboardingView::OnboardingView(QWidget *parent)
    : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setWindowTitle(QStringLiteral("Welcome to Orvane"));

    auto *icon = new SymbolLabel(QStringLiteral("photo.on.rectangle.angled"), Theme::deepBlue(), 52);
    icon->setAccessibleName(QStringLiteral("Orvane"));
    auto *title = makeCentredLabel(QStringLiteral("Welcome to Orvane"), 22, QFont::Bold);
    title->setObjectName(QStringLiteral("title"));
    auto *subtitle = makeCentredLabel(
        QStringLiteral(
            "Archive your old photos and videos to an external SSD,\nthen free up iCloud storage — safely."),
        13, QFont::Normal);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    Theme::setTextColour(subtitle, Theme::secondaryText());

    auto *steps = new QVBoxLayout;
    steps->setSpacing(16);
    steps->addWidget(new OnboardingStep(
        QStringLiteral("1"), QStringLiteral("magnifyingglass"), QStringLiteral("Scan your library"),
        QStringLiteral("Orvane analyses your Photos library and identifies old originals ready to archive "
                       "based on your rules.")));
    steps->addWidget(new OnboardingStep(
        QStringLiteral("2"), QStringLiteral("externaldrive.fill"), QStringLiteral("Export to SSD"),
        QStringLiteral("Originals are downloaded from iCloud and copied to your external drive, organised by "
                       "year and month.")));
    steps->addWidget(new OnboardingStep(
        QStringLiteral("3"), QStringLiteral("icloud"), QStringLiteral("Free iCloud storage"),
        QStringLiteral(
            "Once verified on your SSD, delete the originals from iCloud to reclaim storage space.")));

    auto *tip = new InfoBanner(
        QStringLiteral("externaldrive.badge.icloud"), Theme::systemBlue(), {},
        QStringLiteral("Enable Optimise Mac Storage in Photos > Settings > iCloud. This lets Orvane download "
                       "large libraries in chunks without filling your Mac."));
    tip->setObjectName(QStringLiteral("tipBanner"));
    // The tip banner takes its message as its accessible name, so a screen reader reads the tip
    // itself.
    tip->setAccessibleName(tip->message());

    auto *getStarted = new QPushButton(QStringLiteral("Get Started"));
    getStarted->setObjectName(QStringLiteral("getStartedButton"));
    PrimaryButtonStyle::apply(getStarted);
    // As the default button, it is pressed by Return, which accepts the dialog.
    getStarted->setDefault(true);
    getStarted->setMinimumWidth(200);
    connect(getStarted, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 32, 40, 28);
    layout->setSpacing(8);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(20);
    layout->addLayout(steps);
    layout->addSpacing(20);
    layout->addWidget(tip);
    layout->addSpacing(16);
    layout->addWidget(getStarted, 0, Qt::AlignHCenter);
    // The wrapped texts decide the height, which the size hint alone underestimates.
    setFixedSize(sheetWidth, heightForWidth(sheetWidth));
}

// A sheet over the main window: centred on it, and again whenever the window manager
// places or moves that window (which may come after the sheet is shown).
void OnboardingView::showEvent(QShowEvent *event) {
    // The base class runs first, so the dialog is already shown when it is moved into place.
    QDialog::showEvent(event);
    // With no parent there is no window to follow, and the dialog stays where the window manager
    // put it.
    if (QWidget *window = owner()) {
        // Qt moves an already installed filter instead of adding it twice, so showing the dialog
        // again does not stack duplicate filters.
        window->installEventFilter(this);
        centreOn(window);
    }
}

QWidget *OnboardingView::owner() const {
    // The parent's top-level window, so a dialog parented to an inner widget still centres on the
    // whole main window.
    return parentWidget() ? parentWidget()->window() : nullptr;
}

bool OnboardingView::eventFilter(QObject *watched, QEvent *event) {
    // Reacts only while the dialog is visible, and only to Move or Resize on the owner; all other
    // events pass straight through.
    if (isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        watched == owner())
        centreOn(static_cast<QWidget *>(watched));
    // Never consumes the event, so the owner still handles its own move or resize.
    return QDialog::eventFilter(watched, event);
}

void OnboardingView::centreOn(const QWidget *owner) {
    // frameGeometry includes the title bar. For example, an owner frame centred at (700, 450) and
    // a 500×600 dialog give a top-left corner of (450, 150).
    move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void OnboardingView::done(int result) {
    QDialog::done(result);
    // Escape and the close button both reach done() through reject(), and Get Started reaches it
    // through accept(). Because the signal comes after QDialog::done, the dialog is already hidden
    // when listeners run.
    Q_EMIT dismissed();
}
