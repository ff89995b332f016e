#include "ui/SymbolIcons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// Each symbol name once, with the file of the open set that stands for it. Names ending
// ".fill" take the filled weight.
const QHash<QString, QString> &symbolTable() {
    static const QHash<QString, QString> table{
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("regular/images")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("regular/images-square")},
        {QStringLiteral("clock"), QStringLiteral("regular/clock")},
        {QStringLiteral("gearshape"), QStringLiteral("regular/gear")},
        {QStringLiteral("externaldrive"), QStringLiteral("regular/hard-drive")},
        {QStringLiteral("externaldrive.fill"), QStringLiteral("fill/hard-drive-fill")},
        {QStringLiteral("externaldrive.badge.icloud"), QStringLiteral("regular/hard-drives")},
        {QStringLiteral("externaldrive.badge.exclamationmark"), QStringLiteral("regular/hard-drive")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("regular/magnifying-glass")},
        {QStringLiteral("icloud"), QStringLiteral("regular/cloud")},
        {QStringLiteral("cloud"), QStringLiteral("regular/cloud")},
        {QStringLiteral("icloud.and.arrow.down"), QStringLiteral("regular/cloud-arrow-down")},
        {QStringLiteral("arrow.up.to.cloud.fill"), QStringLiteral("fill/cloud-arrow-up-fill")},
        {QStringLiteral("cloud.badge.plus"), QStringLiteral("regular/cloud-arrow-up")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("fill/warning-fill")},
        {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("fill/warning-circle-fill")},
        {QStringLiteral("lock.fill"), QStringLiteral("fill/lock-fill")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("fill/x-circle-fill")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("fill/check-circle-fill")},
        {QStringLiteral("checkmark"), QStringLiteral("regular/check")},
        {QStringLiteral("circle"), QStringLiteral("regular/circle")},
        {QStringLiteral("terminal"), QStringLiteral("regular/terminal-window")},
        {QStringLiteral("chevron.down"), QStringLiteral("regular/caret-down")},
        {QStringLiteral("chevron.right"), QStringLiteral("regular/caret-right")},
        {QStringLiteral("info.circle"), QStringLiteral("regular/info")},
        {QStringLiteral("person.fill"), QStringLiteral("fill/user-fill")},
        {QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("regular/sign-out")},
        {QStringLiteral("envelope"), QStringLiteral("regular/envelope")},
        {QStringLiteral("hand.raised"), QStringLiteral("regular/hand")},
        {QStringLiteral("doc.text"), QStringLiteral("regular/file-text")},
        {QStringLiteral("books.vertical"), QStringLiteral("regular/books")},
    };
    return table;
}

// Renders the SVG with its "currentColor" replaced, so one file serves every colour.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QByteArray svg, QColor colour)
        : m_svg(std::move(svg))
        , m_colour(std::move(colour)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        QColor colour = m_colour;
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.4f);
        QByteArray svg = m_svg;
        svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
        if (colour.alpha() < 255)
            svg.replace("<svg ", QByteArray(QByteArray("<svg opacity=\"") +
                                            QByteArray::number(colour.alphaF()) + "\" "));
        QSvgRenderer renderer(svg);
        renderer.render(painter, rect);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels already.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_svg, m_colour); }

private:
    QByteArray m_svg;
    QColor m_colour;
};

} // namespace

// The icons are compiled into this static library; nothing else references them, so
// they are registered by hand before the first look-up.
static void registerIconResources() {
    Q_INIT_RESOURCE(icons);
}

QString symbolFile(const QString &symbol) {
    static const bool registered = (registerIconResources(), true);
    Q_UNUSED(registered);
    const QString file = symbolTable().value(symbol);
    return file.isEmpty() ? QString() : QStringLiteral(":/icons/") + file + QStringLiteral(".svg");
}

QIcon symbolIcon(const QString &symbol, const QColor &colour) {
    QFile file(symbolFile(symbol));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QIcon(new SymbolIconEngine(file.readAll(), colour));
}

QIcon applicationIcon() {
    symbolFile(QString()); // registers the bundled icons
    return QIcon(QStringLiteral(":/icons/orvane.svg"));
}
