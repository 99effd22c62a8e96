#include "export/list_model.h"

namespace vtx {

const std::string& ListCellText(const ListRow& row, std::size_t column) {
    static const std::string kEmpty;
    if (column == 0) return row.caption;
    return column - 1 < row.subItems.size() ? row.subItems[column - 1] : kEmpty;
}

const XmlNames& NodeListXmlNames() {
    static const XmlNames names{"NodesList", "Node",
                                {"IPAddress", "Status", "Distance", "OS", "HostName", "NetBIOSName",
                                 "NetBIOSUser", "SNMP", "Trap", "MACAddress", "Vendor"}};
    return names;
}

const XmlNames& PortListXmlNames() {
    static const XmlNames names{"OpenPortList", "OpenPort", {"PortNumber", "Service", "Description", "Infos"}};
    return names;
}

const XmlNames& TraceListXmlNames() {
    static const XmlNames names{"TraceRoute", "Node", {"HOP", "IPAddress", "HostName", "Ping"}};
    return names;
}

}  // namespace vtx
