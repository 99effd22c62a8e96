#pragma once
// The scan range dialog "Aggiunta di range di scan": one more range for the open profile, from
// an interface or typed by hand. One object for the whole run: its fields are kept between uses.

#include <QDialog>

#include <optional>
#include <utility>

#include "common/interfaces.h"

namespace vtx {

class RangeChooser;

class TAddScanDlg : public QDialog {
    Q_OBJECT

public:
    explicit TAddScanDlg(QWidget* parent = nullptr);

    // The same interfaces the wizard found.
    void SetInterfaces(const std::vector<NetInterface>& interfaces);
    // Shows the dialog; the first address and the count of addresses to add, or nothing.
    std::optional<std::pair<Ipv4, std::uint32_t>> Ask();
    // "Aggiungi": 151/152 when an address is missing, else the dialog closes with the range.
    void AddClick();

    RangeChooser& chooser() { return *chooser_; }

private:
    RangeChooser* chooser_ = nullptr;
};

}  // namespace vtx
