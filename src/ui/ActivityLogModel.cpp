#include "ui/ActivityLogModel.h"

#include "engine/OrvaneViewModel.h"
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

} // namespace

ActivityLogModel::ActivityLogModel(OrvaneViewModel &vm, QObject *parent)
    : QAbstractListModel(parent)
    , m_vm(vm)
    , m_rows(int(vm.logLines().size())) {
    connect(&vm, &OrvaneViewModel::logLineAppended, this, &ActivityLogModel::lineAppended);
    connect(&vm, &OrvaneViewModel::logLinesChanged, this, &ActivityLogModel::linesChanged);
}

int ActivityLogModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant ActivityLogModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_vm.logLines().at(index.row()).text;
    case Qt::ForegroundRole:
        return colourOf(m_vm.logLines().at(index.row()).colour);
    default:
        return {};
    }
}

void ActivityLogModel::lineAppended() {
    // The engine has appended already, so the new line is the last of its list.
    const int rows = int(m_vm.logLines().size());
    if (rows == m_rows + 1) {
        beginInsertRows({}, m_rows, m_rows);
        m_rows = rows;
        endInsertRows();
    } else {
        reset();
    }
    m_appendPending = true;
}

void ActivityLogModel::linesChanged() {
    if (std::exchange(m_appendPending, false) && m_rows == m_vm.logLines().size())
        return;
    reset();
}

void ActivityLogModel::reset() {
    beginResetModel();
    m_rows = int(m_vm.logLines().size());
    endResetModel();
}
