// The files the app keeps its records in, read back after a crash or a hand edit: the
// drive exports, the Google uploads (with recovery of what still reads in a damaged
// file), the history, the secrets file and the deletion journal. The first byte picks
// the file. Whatever reads must write back and read again as the same value: a reader
// that accepts what its writer cannot say has accepted garbage.
#include "FuzzFiles.h"
#include "engine/ArchiveRun.h"
#include "platform/DeletionJournal.h"
#include "platform/JsonRecordCodec.h"
#include "platform/JsonRecordFile.h"
#include "platform/SecretFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace {

const RecordLayout driveLayout{QLatin1String("exportedAt"), true};
const RecordLayout googleLayout{QLatin1String("uploadedAt"), false};

void require(bool condition) {
    if (!condition)
        std::abort();
}

bool sameFields(const RecordFields &a, const RecordFields &b) {
    return a.uuid == b.uuid && a.fileSize == b.fileSize && a.date == b.date && a.path == b.path &&
           a.files == b.files;
}

void checkRecordsReadBack(const QHash<QString, RecordFields> &records, const RecordLayout &layout) {
    const std::optional<QHash<QString, RecordFields>> again =
        JsonRecordCodec::decode(JsonRecordCodec::encode(records.values(), layout), layout);
    require(again && again->size() == records.size());
    for (auto it = records.begin(); it != records.end(); ++it)
        require(again->contains(it.key()) && sameFields(again->value(it.key()), it.value()));
}

void recordCodec(const QByteArray &bytes, const RecordLayout &layout) {
    if (const std::optional<QHash<QString, RecordFields>> records = JsonRecordCodec::decode(bytes, layout))
        checkRecordsReadBack(*records, layout);
}

void damagedRecordFile(const QByteArray &bytes, const RecordLayout &layout) {
    const QString path = writeFuzzFile(QStringLiteral("records.json"), bytes);
    JsonRecordFile file(path, layout, UnreadableRecords::RecoverReadable);
    checkRecordsReadBack(file.load(), layout);
}

void history(const QByteArray &bytes) {
    if (const std::optional<QList<ArchiveRun>> runs = decodeHistory(bytes))
        require(decodeHistory(encodeHistory(*runs)) == runs);
}

void secrets(const QByteArray &bytes) {
    const std::optional<QHash<QString, QString>> loaded =
        SecretFile::load(writeFuzzFile(QStringLiteral("secrets.json"), bytes));
    if (!loaded)
        return;
    const QString copy = fuzzFolder() + QStringLiteral("/secrets-copy.json");
    require(SecretFile::write(copy, *loaded).ok() && SecretFile::load(copy) == loaded);
}

void deletionJournal(const QByteArray &bytes) {
    const DeletionJournal journal(fuzzFolder() + QStringLiteral("/journal"),
                                  QStringLiteral("/Photos Library"));
    QDir().mkpath(QFileInfo(journal.filePath()).path());
    writeFuzzFile(QStringLiteral("journal/deleted/") + QFileInfo(journal.filePath()).fileName(), bytes);
    const Result<QSet<QString>> listed = journal.load();
    require(listed.ok());

    const DeletionJournal copy(fuzzFolder() + QStringLiteral("/journal-copy"),
                               QStringLiteral("/Photos Library"));
    QFile::remove(copy.filePath());
    QStringList uuids = listed.value().values();
    std::sort(uuids.begin(), uuids.end());
    require(copy.add(uuids).ok());
    const Result<QSet<QString>> again = copy.load();
    require(again.ok() && again.value() == listed.value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzBytes(data + 1, size - 1);
    switch (data[0] % 7) {
    case 0:
        return recordCodec(bytes, driveLayout), 0;
    case 1:
        return recordCodec(bytes, googleLayout), 0;
    case 2:
        return damagedRecordFile(bytes, driveLayout), 0;
    case 3:
        return damagedRecordFile(bytes, googleLayout), 0;
    case 4:
        return history(bytes), 0;
    case 5:
        return secrets(bytes), 0;
    default:
        return deletionJournal(bytes), 0;
    }
}
