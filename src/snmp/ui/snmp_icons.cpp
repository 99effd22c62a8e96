#include "snmp/ui/snmp_icons.h"

#include <QPainter>
#include <QPixmap>

#include <map>

namespace vtx {

namespace {

// What an icon shows: a filled shape of a colour, with a letter when that says more.
struct Look {
    QColor color;
    char shape;  // 'o' disc, 's' square, 'd' diamond
    const char* letter;
};

Look LookOf(int index) {
    static const std::map<int, Look> looks = {
        {0, {QColor("#3060c0"), 's', "D"}},   {1, {QColor("#8040a0"), 'o', "@"}},
        {2, {QColor("#607080"), 'o', "T"}},   {3, {QColor("#3060c0"), 's', "N"}},
        {4, {QColor("#a06020"), 's', "L"}},   {5, {QColor("#2050a0"), 's', "S"}},
        {6, {QColor("#2080c0"), 's', "I"}},   {7, {QColor("#707070"), 's', "#"}},
        {8, {QColor("#20a040"), 's', "I"}},   {9, {QColor("#909090"), 'o', "?"}},
        {10, {QColor("#4070b0"), 's', "~"}},  {11, {QColor("#808080"), 'o', "L"}},
        {12, {QColor("#d08020"), 's', "%"}},  {13, {QColor("#4070b0"), 'd', "T"}},
        {14, {QColor("#2060c0"), 's', "E"}},  {15, {QColor("#607080"), 's', "M"}},
        {16, {QColor("#c02020"), 's', "I"}},  {17, {QColor("#506070"), 's', "IO"}},
        {18, {QColor("#2090a0"), 'd', "<"}},  {19, {QColor("#a06020"), 'd', ">"}},
        {20, {QColor("#d06020"), 'd', "R"}},  {21, {QColor("#b08000"), 's', "K"}},
        {22, {QColor("#2070d0"), 'o', "A"}},  {23, {QColor("#205080"), 's', "P"}},
        {24, {QColor("#205080"), 's', "%"}},  {25, {QColor("#6080a0"), 'o', "."}},
        {26, {QColor("#d06020"), 'o', ">"}},  {27, {QColor("#305090"), 's', "i"}},
        {28, {QColor("#a06020"), 'o', ">"}},  {29, {QColor("#2090a0"), 'o', "<"}},
        {30, {QColor("#20b040"), 'o', ""}},   {31, {QColor("#e0b000"), 'o', ""}},
        {32, {QColor("#d02020"), 'o', ""}},   {33, {QColor("#2070d0"), 'o', ""}},
        {34, {QColor("#b08040"), 's', "F"}},  {35, {QColor("#a07030"), 's', "/"}},
        {36, {QColor("#808040"), 's', "c"}},  {37, {QColor("#c09040"), 's', "F"}},
        {39, {QColor("#6040a0"), 'o', "U"}},  {40, {QColor("#6040a0"), 's', "C"}},
        {41, {QColor("#607080"), 's', "="}},  {42, {QColor("#707070"), 's', "H"}},
        {43, {QColor("#809070"), 's', "R"}},  {44, {QColor("#30a060"), 's', "M"}},
        {45, {QColor("#3080a0"), 's', "V"}},  {46, {QColor("#a0a0a0"), 'o', "C"}},
        {47, {QColor("#606060"), 's', "D"}},  {48, {QColor("#404040"), 's', "P"}},
        {50, {QColor("#20a080"), 's', "C"}},  {51, {QColor("#4050c0"), 's', "V"}},
        {52, {QColor("#a040a0"), 's', "A"}},  {53, {QColor("#707070"), 's', "K"}},
        {54, {QColor("#707070"), 's', "P"}},  {55, {QColor("#707070"), 'o', "M"}},
        {56, {QColor("#707070"), 's', "m"}},  {57, {QColor("#30a060"), 's', "M"}},
        {58, {QColor("#404040"), 's', "P"}},  {59, {QColor("#4060a0"), 's', "S"}},
        {60, {QColor("#6070a0"), 's', "P"}},  {61, {QColor("#506070"), 's', "D"}},
        {62, {QColor("#6040a0"), 'o', "u"}},  {63, {QColor("#6040a0"), 's', "U"}},
        {64, {QColor("#4080c0"), 's', "A"}},  {65, {QColor("#4080c0"), 'o', "a"}},
        {66, {QColor("#205080"), 's', "W"}},  {67, {QColor("#206060"), 's', "W"}},
        {68, {QColor("#206060"), 'o', "W"}},  {70, {QColor("#206060"), 's', "L"}},
        {71, {QColor("#2070d0"), 'd', "<>"}}, {72, {QColor("#c02020"), 'd', "X"}},
        {73, {QColor("#e07000"), 'd', "!"}},  {74, {QColor("#20a040"), 'd', "OK"}},
    };
    const auto found = looks.find(index);
    if (found != looks.end())
        return found->second;
    return {QColor::fromHsv((index * 37) % 360, 120, 180), 's', ""};
}

}  // namespace

QIcon SnmpIcon(int index) {
    const Look look = LookOf(index);
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(look.color.darker(160));
    p.setBrush(look.color);
    if (look.shape == 'o') {
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    } else if (look.shape == 'd') {
        const QPointF diamond[] = {{8, 0.5}, {15.5, 8}, {8, 15.5}, {0.5, 8}};
        p.drawPolygon(diamond, 4);
    } else {
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    }
    if (*look.letter) {
        QFont font = p.font();
        font.setPixelSize(std::char_traits<char>::length(look.letter) > 1 ? 7 : 10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, look.letter);
    }
    return QIcon(picture);
}

QIcon SnmpActivityFrame(int frame) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#2050a0"), 2));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    if (frame > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#30c050"));
        p.drawPie(QRectF(2, 2, 12, 12), (90 - 90 * (frame - 1)) * 16, -90 * 16);
    }
    return QIcon(picture);
}

}  // namespace vtx
