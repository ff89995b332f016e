/*
 * Builds the scrolling overview: an optional library notice, then the stats, rules, destination
 * and actions sections with thin rules between them, then the activity log. The notice shows only
 * while the view model reports a library problem, and the log and its divider only while there are
 * log lines. Both are set at construction and again on each change signal. An event filter on the
 * page keeps its minimum height at the tallest height it has asked for so far.
 */
#include "ui/MainPanelView.h"

#include "engine/OrvaneViewModel.h"
#include "ui/ActionsSection.h"
#include "ui/DestinationSection.h"
#include "ui/Divider.h"
#include "ui/InfoBanner.h"
#include "ui/LogSection.h"
#include "ui/RulesSection.h"
#include "ui/StatsSection.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A thin rule between panels with 16 points of space above and below.
QWidget *panelDivider() {
    // The rule sits in a holder that has only margins, so hiding the holder removes the rule and
    // its spacing together.
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->addWidget(makeDivider());
    return holder;
}

} // namespace

MainPanelView::MainPanelView(OrvaneViewModel &vm, GoogleOAuthManager &oauth, QWidget *parent)
    : QScrollArea(parent)
    , m_vm(vm)
    , m_libraryBanner(new InfoBanner(QStringLiteral("exclamationmark.triangle.fill"), Theme::orange(),
                                     QStringLiteral("No Photos library found"), QString()))
    , m_logDivider(panelDivider())
    , m_log(new LogSection(vm)) {
    // This button goes at the banner's trailing edge and asks the view model to choose a Photos
    // library.
    auto *chooseLibrary = new QPushButton(QStringLiteral("Choose library…"));
    chooseLibrary->setObjectName(QStringLiteral("chooseLibraryButton"));
    connect(chooseLibrary, &QPushButton::clicked, &vm, &OrvaneViewModel::choosePhotosLibrary);
    m_libraryBanner->addTrailingWidget(chooseLibrary);
    m_libraryBanner->setObjectName(QStringLiteral("libraryBanner"));

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(0);
    // The notice keeps the panels' spacing below it, and takes no room when hidden.
    m_libraryNotice = new QWidget;
    auto *notice = new QVBoxLayout(m_libraryNotice);
    notice->setContentsMargins(0, 0, 0, 16);
    notice->addWidget(m_libraryBanner);
    column->addWidget(m_libraryNotice);
    column->addWidget(new StatsSection(vm));
    column->addWidget(panelDivider());
    column->addWidget(new RulesSection(vm));
    column->addWidget(panelDivider());
    column->addWidget(new DestinationSection(vm, oauth));
    column->addWidget(panelDivider());
    column->addWidget(new ActionsSection(vm));
    column->addWidget(m_logDivider);
    column->addWidget(m_log);
    column->addStretch(1);

    setWidget(page);
    setWidgetResizable(true);
    // The filter watches the page's layout requests; see eventFilter.
    page->installEventFilter(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is always on, so the page's width never changes because a scroll bar
    // appears or disappears.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A tab stop with a name: with the focus, the arrow keys scroll the page.
    setAccessibleName(QStringLiteral("Overview"));
    setFocusPolicy(Qt::StrongFocus);

    connect(&vm, &OrvaneViewModel::libraryProblemChanged, this, &MainPanelView::showLibraryProblem);
    connect(&vm, &OrvaneViewModel::logLinesChanged, this, &MainPanelView::showLogWhenItHasLines);
    showLibraryProblem();
    showLogWhenItHasLines();
}

bool MainPanelView::eventFilter(QObject *watched, QEvent *event) {
    // On each layout request, the column's wanted height is measured at the page's current width
    // when height depends on width, and from its size hint otherwise.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        const QLayout *column = widget()->layout();
        const int wanted = column->hasHeightForWidth() ? column->totalHeightForWidth(widget()->width())
                                                       : column->totalSizeHint().height();
        // The minimum only ever rises: once the page has asked for 900 pixels, a later request for
        // 700 leaves the minimum at 900.
        if (wanted > m_tallest) {
            m_tallest = wanted;
            widget()->setMinimumHeight(m_tallest);
        }
    }
    // The event is passed on in every case, so the scroll area still handles it.
    return QScrollArea::eventFilter(watched, event);
}

// isHidden reads the log's own hidden flag, so the answer does not depend on whether the page
// itself is on screen.
bool MainPanelView::showsLog() const {
    return !m_log->isHidden();
}

bool MainPanelView::showsLibraryProblem() const {
    return !m_libraryBanner->isHidden();
}

void MainPanelView::showLibraryProblem() {
    const QString problem = m_vm.libraryProblem();
    m_libraryBanner->setMessage(problem);
    // The banner's title never changes; an empty problem text hides the whole notice wrapper,
    // including its spacing below.
    m_libraryNotice->setVisible(!problem.isEmpty());
}

void MainPanelView::showLogWhenItHasLines() {
    const bool hasLines = !m_vm.logLines().isEmpty();
    m_logDivider->setVisible(hasLines);
    m_log->setVisible(hasLines);
}
