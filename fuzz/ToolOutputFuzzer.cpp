// The export tool's output as it arrives through a pipe: the bytes cut into reads at
// boundaries the input chooses, split into lines, each line classified. However the
// reads fall, the lines must be those of the whole output read at once.
#include "export/OutputLineSplitter.h"
#include "export/ToolOutputLine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QStringList>

#include <cstdlib>

namespace {

void classify(const QStringList &lines) {
    StandardErrorReader errors;
    for (const QString &line : lines) {
        const ToolLine out = readStandardOutputLine(line);
        // Only an exported file names a path, and it always does.
        if ((out.kind == ToolLineKind::ExportedFile) == out.path.isEmpty())
            std::abort();
        errors.read(line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The read sizes come first, so the output's bytes stay the tail the mutator grows.
    QList<size_t> readSizes;
    for (int reads = input.ConsumeIntegralInRange(0, 16); reads > 0; --reads)
        readSizes.append(input.ConsumeIntegralInRange<size_t>(1, 64));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray output = QByteArray::fromStdString(rest);

    OutputLineSplitter whole;
    QStringList expected = whole.take(output);
    expected += whole.finish();

    OutputLineSplitter piecewise;
    QStringList lines;
    qsizetype at = 0;
    for (qsizetype read = 0; at < output.size(); ++read) {
        const qsizetype length =
            readSizes.isEmpty() ? output.size() : qsizetype(readSizes[read % readSizes.size()]);
        lines += piecewise.take(output.mid(at, length));
        at += length;
    }
    lines += piecewise.finish();
    if (lines != expected)
        std::abort();

    classify(lines);
    return 0;
}
