#pragma once

#include <QAbstractButton>
#include <QIcon>

// A row of the sidebar: icon, label and an optional trailing count; the selected row
// is drawn in the deep theme blue.
class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    SidebarRow(const QString &tab, const QString &symbol, const QString &label, QWidget *parent = nullptr);

    QString tab() const { return m_tab; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Empty hides the count.
    void setTrailingText(const QString &text);
    QString trailingText() const { return m_trailing; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor textColour() const;

    QString m_tab;
    QString m_symbol;
    QString m_trailing;
    bool m_selected = false;
    QIcon m_icon; // in the colour of the selection, so after it
};
