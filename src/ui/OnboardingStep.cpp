/*
 * Lays out one tour step: a painted number disc, held at the top, beside a column whose heading is
 * an icon and a title and whose body is a wrapping description. The constructor keeps its own
 * copies of all four strings, so the getters return exactly what was passed in, whatever the
 * labels later show.
 */
#include "ui/OnboardingStep.h"

#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Width and height of the disc widget in pixels. The widget is fixed at this size, so the disc
// stays round.
constexpr int circleSize = 24;

// The step's number, white on a deep-blue disc.
class NumberCircle : public QWidget {
public:
    explicit NumberCircle(const QString &number)
        : m_number(number) {
        setFixedSize(circleSize, circleSize);
        // The disc is painted rather than being a label, so it gives itself an accessible name,
        // for example "Step 2".
        setAccessibleName(QStringLiteral("Step ") + number);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::deepBlue());
        // A half-pixel inset on every side keeps the antialiased edge inside the widget instead of
        // clipping it flat.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(Qt::white);
        painter.setFont(Theme::font(12, QFont::DemiBold));
        // The number is centred in the full widget rect, so one- and two-character numbers both
        // sit in the middle of the disc.
        painter.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

} // namespace

OnboardingStep::OnboardingStep(const QString &number, const QString &icon, const QString &title,
                               const QString &description, QWidget *parent)
    : QWidget(parent)
    , m_number(number)
    , m_icon(icon)
    , m_title(title)
    , m_description(description) {
    auto *titleLabel = new QLabel(title);
    titleLabel->setFont(Theme::font(13, QFont::DemiBold));
    auto *descriptionLabel = new QLabel(description);
    descriptionLabel->setFont(Theme::font(11));
    descriptionLabel->setWordWrap(true);
    Theme::setTextColour(descriptionLabel, Theme::secondaryText());

    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new SymbolLabel(icon, Theme::deepBlue(), 16));
    heading->addWidget(titleLabel, 1);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addLayout(heading);
    texts->addWidget(descriptionLabel);

    auto *row = new QHBoxLayout(this);
    // Zero outer margins leave the spacing between steps to the layout that stacks them.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Top alignment keeps the disc level with the heading when the description wraps onto several
    // lines.
    row->addWidget(new NumberCircle(number), 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    setAccessibleName(title);
    setAccessibleDescription(description);
}
