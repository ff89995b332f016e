#pragma once

#include <QAbstractButton>

class QLabel;
class SymbolLabel;

// One album in the album chooser: its title, and at the trailing edge whether its
// photos are protected. Pressing it is the user's wish to flip that.
class AlbumRow : public QAbstractButton {
    Q_OBJECT
public:
    AlbumRow(const QString &albumId, const QString &title, QWidget *parent = nullptr);

    QString albumId() const { return m_albumId; }
    void setProtected(bool isProtected);
    QString statusText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_albumId;
    QLabel *m_title;
    SymbolLabel *m_lock;
    QLabel *m_status;
};
