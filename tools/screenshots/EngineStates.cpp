/*
 * Sets an OrvaneViewModel field by field to look like a run under way or over, for the screenshot
 * scenes. Nothing actually runs, so the numbers are chosen to agree with each other as a real
 * run's would. The functions are applied after an engine is made, and often after a scan, so what
 * they set is what the picture shows.
 */
#include "EngineStates.h"

#include "engine/OrvaneViewModel.h"

// Both halves of an export are set at once: the iCloud download (chunk 2 of 4, 60% through the
// chunk, one failure) and the batch copy to the drive.
void showExporting(OrvaneViewModel &vm) {
    vm.setPhase(AppPhase::Running);
    vm.setProgressLabel(QStringLiteral("Exporting chunk 2 of 4…"));
    vm.setProgress(0.42);
    vm.setDownloadPhase(true);
    vm.setChunkLabel(QStringLiteral("chunk 2 of 4"));
    vm.setAvailableSpaceGB(118.4);
    vm.setCurrentDownloadFile(
        QStringLiteral("IMG_20190714_183022_with_a_rather_long_name_from_the_camera.HEIC"));
    vm.setDownloadStatus(QStringLiteral("Downloading original (3.2 MB)…"));
    vm.setChunkProgress(0.6);
    vm.setDownloadedFromCloud(37);
    vm.setDownloadFailures(1);
    vm.setBatchPhase(true);
    vm.setBatchLabel(QStringLiteral("Exporting to Archive SSD"));
    vm.setCurrentExportFile(QStringLiteral("2019/07/IMG_4412.HEIC"));
    vm.setBatchFileCount(112);
    vm.setBatchSpeedLabel(QStringLiteral("14.2 files/s"));
    vm.setBatchETALabel(QStringLiteral("about 2 min left"));
    // 1204 exported and 86 skipped are the same totals showFinished sets and fillLog's last line
    // reports, so a window built from both reads consistently.
    vm.setExportedCount(1204);
    vm.setSkippedCount(86);
}

// 131 of 240 uploaded, with 240 exported: the upload covers everything the export produced.
void showUploading(OrvaneViewModel &vm) {
    vm.setPhase(AppPhase::Running);
    vm.setProgressLabel(QStringLiteral("Uploading to Google Photos…"));
    vm.setProgress(0.8);
    vm.setUploadPhase(true);
    vm.setUploadTotalCount(240);
    vm.setUploadedCount(131);
    vm.setGoogleSkippedCount(12);
    vm.setUploadCurrentFile(QStringLiteral("IMG_0912.JPG"));
    vm.setUploadSpeedLabel(QStringLiteral("3.1 MB/s"));
    vm.setUploadETALabel(QStringLiteral("about 1 min left"));
    vm.setExportedCount(240);
}

// Phase Done at progress 1.0, with each count non-zero so every figure of a finished run has a
// value to show.
void showFinished(OrvaneViewModel &vm) {
    vm.setPhase(AppPhase::Done);
    vm.setProgressLabel(QStringLiteral("Done"));
    vm.setProgress(1.0);
    vm.setExportedCount(1204);
    vm.setSkippedCount(86);
    vm.setDownloadedFromCloud(311);
    vm.setUploadedCount(220);
    vm.setGoogleSkippedCount(20);
    vm.setDownloadFailures(2);
    vm.setErrorCount(3);
}

void fillLog(OrvaneViewModel &vm) {
    vm.appendLog(QStringLiteral("Exporting 1,204 originals to Archive SSD…"), LogColour::Secondary);
    // Twenty lines, IMG_4401 through IMG_4420 (4400 + 1 to 4400 + 20), so the warning about
    // IMG_4421 follows on in order.
    for (int i = 1; i <= 20; ++i)
        vm.appendLog(QStringLiteral("Exported IMG_%1.HEIC").arg(4400 + i), LogColour::Secondary);
    vm.appendLog(QStringLiteral("⚠ IMG_4421.HEIC: original not available — skipped."), LogColour::Orange);
    vm.appendLog(QStringLiteral("✗ IMG_4422.MOV: export failed (exit code 1)."), LogColour::Red);
    vm.appendLog(QStringLiteral("✓ Export complete: 1,204 exported, 86 already on SSD."), LogColour::Green);
}
