// The engine's archive check: handed to ArchiveCheck, which reaches back only through the
// export host.
#include "engine/ArchiveCheck.h"
#include "engine/OrvaneViewModel.h"

#include <QPointer>

QCoro::Task<ArchiveCheckResult> OrvaneViewModel::checkArchive(QString folder, bool repair) {
    QPointer<OrvaneViewModel> self(this);
    // A check changes nothing the overview shows: it goes back to where it was after, so
    // an export that was possible before stays possible.
    const AppPhase before = m_phase;
    setPhase(AppPhase::Running);
    setProgress(0);
    setProgressLabel(QString());
    clearCancellation();
    setCheckProgress(ContentCheckProgress{});
    ArchiveCheck check(*this, [this](const ContentCheckProgress &progress) {
        setCheckProgress(progress);
        showContentCheckProgress(*this, QStringLiteral("Checking"), progress);
    });
    const ArchiveCheckResult result = co_await check.run(folder, repair);
    if (!self)
        co_return result;
    setBatchSpeedLabel(QString());
    setBatchETALabel(QString());
    clearCancellation();
    setProgress(1.0);
    setProgressLabel(result.allProven() ? QStringLiteral("Archive proven")
                                        : QStringLiteral("Archive damaged"));
    setPhase(before == AppPhase::Running ? AppPhase::Done : before);
    Q_EMIT archiveCheckFinished(result);
    co_return result;
}
