#include "common/ui/update_offer.h"

#include "common/ui/message_box.h"
#include "common/ui/post.h"
#include "common/ui/registry.h"
#include "common/web_page.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

namespace vtx {

namespace {

constexpr char kKey[] = "SOFTWARE\\Vantorix";
constexpr std::size_t kFeaturesPageLimit = 256 * 1024;
constexpr std::uint32_t kFeaturesTimeoutMs = 10000;

// Shows the features page as text and pictures never fetched: nothing it names is loaded.
class FeaturesView : public QTextBrowser {
public:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

UpdateSettings ReadUpdateSettings() {
    const Registry registry(kKey);
    const UpdateSettings defaults = DefaultUpdateSettings();
    return {registry.ReadString("UpdateServer", QString::fromStdString(defaults.serverName))
                .trimmed()
                .toStdString(),
            registry.ReadString("UpdateProbeAddress", QString::fromStdString(defaults.probeAddress))
                .trimmed()
                .toStdString()};
}

UpdateCheckRunner::UpdateCheckRunner(UpdateClient client, QObject* parent,
                                     std::uint32_t startDelayMs)
    : QObject(parent) {
    const UpdateSettings settings = ReadUpdateSettings();
    QPointer<UpdateCheckRunner> self(this);
    worker_ = std::jthread([self, client, settings, startDelayMs](std::stop_token stop) {
        const std::optional<UpdateOffer> offer =
            CheckForUpdate(client, settings, startDelayMs, stop);
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            self,
            [self, offer] {
                if (self && offer) {
                    emit self->Offered(offer->version,
                                       QString::fromStdString(offer->downloadAddress),
                                       QString::fromStdString(offer->featuresAddress));
                }
                if (self)
                    emit self->Finished();
            },
            Qt::QueuedConnection);
    });
}

UpdateCheckRunner::~UpdateCheckRunner() {
    worker_.request_stop();
    if (worker_.joinable())
        worker_.join();
}

TNewVerQuery::TNewVerQuery(const UpdateOffer& offer, QWidget* parent)
    : QDialog(parent),
      offer_(offer),
      dontShow_(new QCheckBox("Non mostrare in futuro")),
      features_(new FeaturesView) {
    setObjectName("TNewVerQuery");
    setWindowTitle("Nuova Versione di Vantorix");
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("<b>Una nuova versione di Vantorix è ora disponibile</b>"), 0, 0,
                      1, 2);
    layout->addWidget(new QLabel("Versione installata:"), 1, 0);
    // The build's "%2ld" pads builds 0 to 9 with a space: in a window it reads as a slip
    // ("Build  0"), so the window shows the text with single spaces.
    auto* installed = new QLabel(QString::fromStdString(VersionText(kVantorixVersion)).simplified());
    installed->setObjectName("InstVer");
    layout->addWidget(installed, 1, 1);
    layout->addWidget(new QLabel("Versione disponibile:"), 2, 0);
    auto* available = new QLabel(QString::fromStdString(VersionText(offer.version)).simplified());
    available->setObjectName("NewVer");
    layout->addWidget(available, 2, 1);
    features_->setObjectName("Features");
    features_->setOpenLinks(false);
    features_->setMinimumSize(420, 220);
    layout->addWidget(features_, 3, 0, 1, 2);
    layout->addWidget(new QLabel("Si desidera scaricarla?"), 4, 0, 1, 2);
    dontShow_->setObjectName("DontShow");
    layout->addWidget(dontShow_, 5, 0, 1, 2);
    auto* no = new QPushButton("NO");
    no->setObjectName("No");
    auto* yes = new QPushButton("SI");
    yes->setObjectName("Si");
    yes->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(no);
    buttons->addWidget(yes);
    layout->addLayout(buttons, 6, 0, 1, 2);
    connect(yes, &QPushButton::clicked, this, &TNewVerQuery::Yes);
    connect(no, &QPushButton::clicked, this, &TNewVerQuery::No);
    ShowFeatures();
}

TNewVerQuery::~TNewVerQuery() {
    fetcher_.request_stop();
    if (fetcher_.joinable())
        fetcher_.join();
}

void TNewVerQuery::ShowFeatures() {
    if (offer_.featuresAddress.empty()) {
        features_->setPlainText("Nessuna pagina delle novità per questa versione.");
        return;
    }
    features_->setPlainText("Caricamento delle novità...");
    QPointer<QTextBrowser> view(features_);
    fetcher_ = std::jthread([view, url = offer_.featuresAddress](std::stop_token stop) {
        const std::optional<std::string> page =
            FetchWebPage(url, kFeaturesPageLimit, kFeaturesTimeoutMs, stop);
        if (stop.stop_requested() || !view)
            return;
        PostTo(view.data(), [view, page](QTextBrowser*) {
            if (!view)
                return;
            if (page) {
                view->setHtml(
                    QString::fromUtf8(page->data(), static_cast<qsizetype>(page->size())));
            } else {
                view->setPlainText("La pagina delle novità non è raggiungibile.");
            }
        });
    });
}

void TNewVerQuery::Yes() {
    if (IsWebAddress(offer_.downloadAddress)) {
        QDesktopServices::openUrl(
            QUrl(QString::fromStdString(offer_.downloadAddress), QUrl::StrictMode));
    }
    quit_ = 1;
    accept();
}

void TNewVerQuery::No() {
    if (dontShow_->isChecked())
        Registry(kKey).WriteString("DisableUpdateCheck", "1");
    reject();
}

bool OfferUpdate(QWidget* mainWindow, const UpdateOffer& offer) {
    if (Registry(kKey).ReadString("DisableUpdateCheck") == "1")
        return false;
    TNewVerQuery dialog(offer, mainWindow);
    if (mainWindow) {
        dialog.adjustSize();
        dialog.move(mainWindow->geometry().center() - dialog.rect().center());
    }
    dialog.exec();
    return dialog.quitFlag() == 1;
}

void AnnounceUpdate(QWidget* mainWindow, double version) {
    const QChar point = QLocale::system().decimalPoint().at(0);
    const std::string number =
        GeneralNumberText(version, point.toLatin1() ? point.toLatin1() : '.');
    ShowMessageTitled(mainWindow, "Hostorix",
                      "Nuova Versione Disponibile: " + QString::fromStdString(number),
                      QMessageBox::Information);
}

}  // namespace vtx
