/*
 * Turns symbol names into coloured icons drawn from bundled SVG files. A name is looked up in a
 * fixed table to get a resource path. That file's bytes are read once and cached. Each icon gets
 * its own engine, which writes the colour into the SVG text and parses it on first paint. The
 * resource bundle is registered on first use, and every public entry point calls
 * registerIconResources before it touches ":/icons/".
 */
#include "ui/SymbolIcons.h"

#include "ui/Theme.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

namespace {

// Each symbol name once, with the file of the open set that stands for it. Names ending
// ".fill" take the filled weight.
const QHash<QString, QString> &symbolTable() {
    // A function-local static, built on the first call. Several names share one file, such as
    // "icloud" and "cloud".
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

// The SVG with its "currentColor" replaced, so one file serves every colour.
QByteArray colouredSvg(QByteArray svg, const QColor &colour) {
    // An opaque QColor(255, 0, 0) turns every currentColor into "#ff0000". HexRgb drops the alpha,
    // which the next step carries instead.
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    // A translucent colour becomes an opacity attribute on the svg element: alpha 0.4 gives
    // opacity="0.4".
    if (colour.alpha() < 255)
        svg.replace("<svg ",
                    QByteArray(QByteArray("<svg opacity=\"") + QByteArray::number(colour.alphaF()) + "\" "));
    return svg;
}

// Draws one symbol in one colour; each mode's drawing is parsed once, on first paint,
// and shared by the icon's copies.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QByteArray svg, QColor colour)
        : m_svg(std::move(svg))
        , m_colour(std::move(colour)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        renderer(mode).render(painter, rect);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        // At scale 1 the requested size is both the device size and the logical size.
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels already.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        // Paints into the logical rect: a 30×30 pixmap at scale 2 gets a 15×15 rect, which the
        // device pixel ratio maps back onto all 30×30 pixels.
        paint(&painter, QRect(QPoint(), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }

    // The copy shares the renderers through shared_ptr, so it does not parse again once a mode has
    // been drawn.
    QIconEngine *clone() const override { return new SymbolIconEngine(*this); }

private:
    QSvgRenderer &renderer(QIcon::Mode mode) {
        // Every mode except Disabled uses the normal renderer. Disabled draws the same colour at
        // 40% of its opacity.
        const bool disabled = mode == QIcon::Disabled;
        std::shared_ptr<QSvgRenderer> &renderer = disabled ? m_disabled : m_normal;
        // Built lazily, so a mode that is never painted is never parsed.
        if (!renderer)
            renderer = std::make_shared<QSvgRenderer>(
                colouredSvg(m_svg, disabled ? Theme::withOpacity(m_colour, 0.4) : m_colour));
        return *renderer;
    }

    QByteArray m_svg;
    QColor m_colour;
    std::shared_ptr<QSvgRenderer> m_normal;
    std::shared_ptr<QSvgRenderer> m_disabled;
};

// Each file is read once.
QByteArray symbolSvg(const QString &file) {
    // Keyed by resource path and kept for the life of the program.
    static QHash<QString, QByteArray> read;
    const auto found = read.constFind(file);
    if (found != read.constEnd())
        return *found;
    QFile svg(file);
    // A file that fails to open is cached as empty. It is not read again, and symbolIcon returns a
    // null icon for it.
    return read.insert(file, svg.open(QIODevice::ReadOnly) ? svg.readAll() : QByteArray()).value();
}

} // namespace

// The bundled icons are compiled into this static library; nothing else references
// them, so they are registered by hand before the first look-up (outside any
// namespace: the macro declares the registration function where it stands).
static void registerIconResources() {
    // The lambda runs only on the first call, even if several threads arrive at once.
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered);
}

QString symbolFile(const QString &symbol) {
    registerIconResources();
    const QString file = symbolTable().value(symbol);
    // An unknown name gives an empty string instead of a path to a file that does not exist.
    return file.isEmpty() ? QString() : QStringLiteral(":/icons/") + file + QStringLiteral(".svg");
}

QIcon symbolIcon(const QString &symbol, const QColor &colour) {
    const QString file = symbolFile(symbol);
    const QByteArray svg = file.isEmpty() ? QByteArray() : symbolSvg(file);
    // Unknown names and unreadable files both end here as a null QIcon.
    if (svg.isEmpty())
        return {};
    return QIcon(new SymbolIconEngine(svg, colour));
}

QIcon applicationIcon() {
    registerIconResources();
    return QIcon(QStringLiteral(":/icons/orvane.svg"));
}
