#pragma once

#include <QAbstractListModel>

class OrvaneViewModel;

// The engine's activity log as a list model. Rows are read from the engine; a line the
// engine appends becomes one inserted row, and any other change of the log (emptied at
// a scan's start, replaced) resets the model.
class ActivityLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ActivityLogModel(OrvaneViewModel &vm, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void lineAppended();
    void linesChanged();
    void reset();

    OrvaneViewModel &m_vm;
    int m_rows = 0;
    // Set by an append, whose change signal follows it and needs no reset.
    bool m_appendPending = false;
};
