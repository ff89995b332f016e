#include "ui/ActivityLogModel.h"

#include "engine/OrvaneViewModel.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <utility>

namespace {

QColor colourOf(LogColour colour) {
    switch (colour) {
    case LogColour::Secondary:
        return Theme::secondaryText();
    case LogColour::Green:
        return Theme::green();
    case LogColour::Orange:
        return Theme::orange();
    case LogColour::Red:
        return Theme::red();
    }
    return Theme::secondaryText();
}

// The disk character opens the space line; the fonts at hand have no picture for it, so
// it is drawn as the app's own drive symbol.
const QString diskMark = QStringLiteral("💾");

bool leadingSymbol(const QString &text) {
    return text.startsWith(diskMark + QLatin1Char(' '));
}

} // namespace

ActivityLogModel::ActivityLogModel(OrvaneViewModel &vm, QObject *parent)
    : QAbstractListModel(parent)
    , m_vm(vm)
    , m_rows(int(vm.logLines().size())) {
    connect(&vm, &OrvaneViewModel::logLineAppended, this, &ActivityLogModel::lineAppended);
    connect(&vm, &OrvaneViewModel::logLinesChanged, this, &ActivityLogModel::linesChanged);
    m_insertion.setSingleShot(true);
    m_insertion.setInterval(50);
    connect(&m_insertion, &QTimer::timeout, this, &ActivityLogModel::insertAppendedRows);
}

int ActivityLogModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant ActivityLogModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const LogLine &line = m_vm.logLines().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return leadingSymbol(line.text) ? line.text.mid(diskMark.size() + 1) : line.text;
    case Qt::DecorationRole:
        if (leadingSymbol(line.text))
            return symbolIcon(QStringLiteral("externaldrive"), colourOf(line.colour));
        return {};
    case Qt::AccessibleTextRole:
        return line.text;
    // The technical side of a line (a tool's own words), where it has one.
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return line.detail.isEmpty() ? QVariant() : QVariant(line.detail);
    case Qt::ForegroundRole:
        return colourOf(line.colour);
    default:
        return {};
    }
}

void ActivityLogModel::lineAppended() {
    m_appendPending = true;
    if (!m_insertion.isActive())
        m_insertion.start();
}

void ActivityLogModel::insertAppendedRows() {
    // The engine's list only grows between resets, so the new lines are its last ones.
    const int rows = int(m_vm.logLines().size());
    if (rows < m_rows)
        return reset();
    if (rows == m_rows)
        return;
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void ActivityLogModel::linesChanged() {
    if (std::exchange(m_appendPending, false))
        return;
    reset();
}

void ActivityLogModel::reset() {
    m_insertion.stop();
    beginResetModel();
    m_rows = int(m_vm.logLines().size());
    endResetModel();
}
