#pragma once

#include <QAbstractListModel>
#include <QTimer>

class OrvaneViewModel;

// The engine's activity log as a list model. Rows are read from the engine; the lines
// the engine appends become inserted rows, and any other change of the log (emptied at
// a scan's start, replaced) resets the model. Appends reach views at most every 50 ms,
// as one insertion: a view over a long log lays itself out again for each insertion,
// so a line in every event-loop turn would keep it busy.
class ActivityLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ActivityLogModel(OrvaneViewModel &vm, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void lineAppended();
    void insertAppendedRows();
    void linesChanged();
    void reset();

    OrvaneViewModel &m_vm;
    int m_rows = 0;
    // Set by an append, whose change signal follows it and needs no reset.
    bool m_appendPending = false;
    QTimer m_insertion;
};
