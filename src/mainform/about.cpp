#include "mainform/about.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "common/ui/product_links.h"
#include "profile/profile_file.h"

namespace vtx {

long BuildNumber(double version) {
    // Each product rounded to a double before it is cut.
    const double tenThousands = version * 10000.0;
    const double hundreds = version * 100.0;
    return static_cast<long>(std::trunc(tenThousands)) - static_cast<long>(std::trunc(hundreds)) * 100;
}

QString ReleaseText(double version) {
    return QString::asprintf("%.02lf", version - static_cast<double>(BuildNumber(version)) / 10000.0);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("TAboutBox");
    setWindowTitle("About Box");
    setWindowFlags(Qt::Tool);
    const QString web = ProductWebAddress();
    const QString mail = ProductMailAddress();
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("<b>Vantorix Network Monitor</b>");
    title->setObjectName("ProductName");
    auto* version = new QLabel(QString("%1 - %2").arg(ReleaseText(kProfileVersion))
                                   .arg(QString::asprintf("Build %2ld", BuildNumber(kProfileVersion))));
    version->setObjectName("Version");
    auto* links = new QLabel(QString("<a href=\"%1\">%1</a><br><a href=\"mailto:%2\">%2</a>").arg(web, mail));
    links->setOpenExternalLinks(true);
    for (QWidget* w : std::initializer_list<QWidget*>{
             title, version, new QLabel("Software di Network Monitoring"),
             new QLabel("Realizzato dal gruppo di sviluppo di Vantorix e Hostorix"), links}) {
        layout->addWidget(w);
    }
    auto* close = new QPushButton("&Chiudi");
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

TSplash::TSplash(QWidget* parent) : QDialog(parent) {
    setObjectName("TSplash");
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(350, 150);
    setModal(true);
}

void TSplash::ShowFor(int milliseconds) {
    QTimer::singleShot(milliseconds, this, &QDialog::accept);
    exec();
}

void TSplash::mousePressEvent(QMouseEvent*) { accept(); }

void TSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient sky(0, 0, width(), height());
    sky.setColorAt(0, QColor("#1f3f8f"));
    sky.setColorAt(1, QColor("#4f86d9"));
    p.fillRect(rect(), sky);
    p.drawPixmap(20, 43, QIcon(":/icons/vantorix.png").pixmap(64, 64));
    p.setPen(Qt::white);
    QFont big = font();
    big.setPointSize(22);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(100, 35, 240, 45), Qt::AlignLeft | Qt::AlignVCenter, "Vantorix");
    QFont small = font();
    small.setPointSize(9);
    p.setFont(small);
    p.drawText(QRect(100, 80, 240, 30), Qt::AlignLeft | Qt::AlignVCenter,
               "Network Monitor " + ReleaseText(kProfileVersion));
}

}  // namespace vtx
