/*
 * Turns an icon name into a QIcon: the name is reduced to a resource path, the SVG text found
 * there is drawn at four sizes, and the result is cached under that path. RenderIcon walks the XML
 * elements in document order, has Shape build the outline of each and Paint fill and stroke it, so
 * later elements cover earlier ones. Path data goes through a small reader of its own, which
 * handles absolute commands only.
 */
#include "ui/qt/icons.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamReader>
#include <cctype>
#include <map>

#include "ui/properties.h"

namespace norvane::ui::qt {
namespace {

// Reads the numbers and command letters of a path's d attribute.
class PathReader {
 public:
  explicit PathReader(const QString& d) : d_(d) {}

  QPainterPath Read() {
    QPainterPath path;
    QChar command;
    QPointF current;
    while (SkipBlanks()) {
      if (d_[pos_].isLetter()) command = d_[pos_++];
      // The command stays in force until the next letter, so "H 4 8" draws two lines. Data that
      // begins with a number still has a null command and ends in the default case.
      switch (command.toLatin1()) {
        // Further points after a move are lines: "M1 2 3 4" moves to (1,2), then draws to (3,4).
        case 'M': current = Point(); path.moveTo(current); command = 'L'; break;
        case 'L': current = Point(); path.lineTo(current); break;
        case 'H': current.setX(Number()); path.lineTo(current); break;
        case 'V': current.setY(Number()); path.lineTo(current); break;
        case 'C': {
          QPointF c1 = Point(), c2 = Point();
          current = Point();
          path.cubicTo(c1, c2, current);
          break;
        }
        case 'Z': path.closeSubpath(); break;
        default: return path;  // outside the subset: draw what was read
      }
    }
    return path;
  }

 private:
  bool SkipBlanks() {
    while (pos_ < d_.size() && (d_[pos_].isSpace() || d_[pos_] == ',')) ++pos_;
    return pos_ < d_.size();
  }
  // A minus sign is accepted only at the start, so "5-3" reads as 5 and then -3 without a
  // separator. Exponents are not understood.
  double Number() {
    SkipBlanks();
    qsizetype start = pos_;
    if (pos_ < d_.size() && d_[pos_] == '-') ++pos_;
    while (pos_ < d_.size() && (d_[pos_].isDigit() || d_[pos_] == '.')) ++pos_;
    return d_.mid(start, pos_ - start).toDouble();
  }
  QPointF Point() {
    // x is read in a statement of its own because C++ leaves the evaluation order of constructor
    // arguments open; two Number() calls there could swap x and y.
    double x = Number();
    return QPointF(x, Number());
  }

  QString d_;
  qsizetype pos_ = 0;
};

void Paint(QPainter& painter, const QXmlStreamAttributes& attributes, const QPainterPath& shape) {
  QString fill = attributes.value("fill").toString();
  QString stroke = attributes.value("stroke").toString();
  // As in SVG, a shape without a fill attribute is black; only "none" leaves it unfilled.
  painter.setBrush(fill == "none" ? QBrush(Qt::NoBrush) : QBrush(QColor(fill.isEmpty() ? "#000" : fill)));
  if (stroke.isEmpty() || stroke == "none") {
    painter.setPen(Qt::NoPen);
  } else {
    QPen pen{QColor(stroke)};
    pen.setWidthF(attributes.hasAttribute("stroke-width") ? attributes.value("stroke-width").toDouble() : 1.0);
    QString cap = attributes.value("stroke-linecap").toString();
    pen.setCapStyle(cap == "round" ? Qt::RoundCap : cap == "square" ? Qt::SquareCap : Qt::FlatCap);
    QString join = attributes.value("stroke-linejoin").toString();
    pen.setJoinStyle(join == "round" ? Qt::RoundJoin : join == "bevel" ? Qt::BevelJoin : Qt::MiterJoin);
    painter.setPen(pen);
  }
  painter.drawPath(shape);
}

// A missing attribute reads as 0, and one rx serves both corner radii. Elements of other kinds
// give an empty path, which RenderIcon skips.
QPainterPath Shape(const QStringView element, const QXmlStreamAttributes& a) {
  QPainterPath shape;
  auto number = [&](const char* name) { return a.value(name).toDouble(); };
  if (element == u"rect") {
    double rx = number("rx");
    shape.addRoundedRect(QRectF(number("x"), number("y"), number("width"), number("height")), rx, rx);
  } else if (element == u"circle") {
    shape.addEllipse(QPointF(number("cx"), number("cy")), number("r"), number("r"));
  } else if (element == u"path") {
    shape = PathReader(a.value("d").toString()).Read();
  }
  return shape;
}

// Lower-casing comes first so that the prefix and extension tests match any case: "~Check.ico"
// ends as ":/norvane/icons/check.svg" and "ICON:HAND" as ":/norvane/icons/hand.svg".
QString ResourcePath(const std::string& name) {
  std::string base;
  for (char c : name) base += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!base.empty() && base[0] == '~') base.erase(0, 1);
  if (base.compare(0, 5, "icon:") == 0) base.erase(0, 5);  // the standard icons: "ICON:HAND"
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".ico") == 0) base.resize(base.size() - 4);
  return QString::fromStdString(":/norvane/icons/" + base + ".svg");
}

// Our drawing of one of the window system's icons ("*Exclamation"); an
// unknown name draws nothing.
std::string SystemIconDrawing(const std::string& name) {
  struct System {
    const char* name;
    const char* drawing;
  };
  constexpr System kSystem[] = {
      {icon::kExclamation, "exclamation"}, {icon::kQuestion, "question"}, {icon::kInformation, "asterisk"},
      {icon::kHand, "hand"},               {icon::kPrint, "print"},
  };
  for (const System& system : kSystem)
    if (QString::fromStdString(name).compare(system.name, Qt::CaseInsensitive) == 0) return system.drawing;
  return "";
}

}  // namespace

QPixmap RenderIcon(const QByteArray& svg, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QXmlStreamReader reader(svg);
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == u"svg") {
      QStringList box = attributes.value("viewBox").toString().split(' ', Qt::SkipEmptyParts);
      double width = box.size() == 4 ? box[2].toDouble() : 16.0;
      // The viewBox width alone sets the scale for both axes: "0 0 32 32" at size 48 scales by
      // 1.5. Without a usable viewBox the drawing counts as 16 units wide.
      painter.scale(size / width, size / width);
      continue;
    }
    QPainterPath shape = Shape(reader.name(), attributes);
    if (!shape.isEmpty()) Paint(painter, attributes, shape);
  }
  return pixmap;
}

QIcon ResourceIcon(const std::string& name) {
  // The drawing names in the table carry no "*", so this recurses only once.
  if (!name.empty() && name[0] == '*') return ResourceIcon(SystemIconDrawing(name));
  // Kept for the process (icons outlive every window); used on the screen's thread only.
  static auto* cache = new std::map<QString, QIcon>;
  QString path = ResourcePath(name);
  auto found = cache->find(path);
  if (found != cache->end()) return found->second;
  QIcon icon;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    QByteArray svg = file.readAll();
    for (int size : {16, 24, 32, 48}) icon.addPixmap(RenderIcon(svg, size));
  }
  // A name whose file could not be opened is cached too, as a null icon, so the resource is not
  // tried again.
  cache->emplace(path, icon);
  return icon;
}

}  // namespace norvane::ui::qt
