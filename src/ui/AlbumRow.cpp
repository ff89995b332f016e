#include "ui/AlbumRow.h"

#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

AlbumRow::AlbumRow(const QString &albumId, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_albumId(albumId)
    , m_title(new QLabel(title))
    , m_lock(new SymbolLabel(QStringLiteral("lock.fill"), Theme::deepBlueText(), 12))
    , m_status(new QLabel) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaint as the pointer comes and goes
    // A button's labels would take the button text colour; these are plain text.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    setText(title);
    m_title->setFont(Theme::font(12));
    m_status->setFont(Theme::font(11));
    for (QWidget *child :
         {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_lock), static_cast<QWidget *>(m_status)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);
    row->addWidget(m_title, 1);
    row->addWidget(m_lock);
    row->addWidget(m_status);
    setProtected(false);
}

void AlbumRow::setProtected(bool isProtected) {
    m_lock->setVisible(isProtected);
    m_status->setText(isProtected ? QStringLiteral("Protected") : QStringLiteral("Eligible for archiving"));
    Theme::setTextColour(m_status, isProtected ? Theme::primaryText() : Theme::secondaryText());
    setAccessibleName(text() + QStringLiteral(", ") + m_status->text());
}

QString AlbumRow::statusText() const {
    return m_status->text();
}

QSize AlbumRow::sizeHint() const {
    return layout()->sizeHint();
}

// Each row sits on a faint cell of its own, so it reads as something to press; darker
// under the pointer and while pressed.
void AlbumRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(Theme::withOpacity(Theme::lightBlue(), 0.9), 1.5) : Qt::NoPen);
    const double fill = isDown() ? 0.12 : underMouse() ? 0.08 : 0.04;
    painter.setBrush(Theme::withOpacity(Theme::primaryText(), fill));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}
