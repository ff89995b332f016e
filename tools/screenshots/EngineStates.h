#pragma once

class OrvaneViewModel;

// Engine states the pictures show, set field by field as a run would leave them.
void showExporting(OrvaneViewModel &vm); // iCloud downloads and the copy to the drive under way
void showUploading(OrvaneViewModel &vm); // the Google Photos upload under way
void showFinished(OrvaneViewModel &vm);  // a run over, with every kind of count
void fillLog(OrvaneViewModel &vm);       // a run's log lines in each colour
