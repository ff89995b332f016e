#pragma once

#include <QStringView>

// CREATE TABLE statements of the Photos 9 database, as far as readers of a library go.
QStringView samplePhotosSchema();
