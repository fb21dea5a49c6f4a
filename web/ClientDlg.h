#pragma once
// CClientDlg: the client panel, the content of the main window (dialog 360: a child window without
// caption holding browser control 1063). Its menus, item rows and pages, built from menulist.xml
// after the web session check, come with the web pages; for now it places itself where its creator
// says and holds the session check's reply, from which page tokens take their ticket.
//
// Threads: created, used and deleted on the main window's thread.
#include "platform/Dialog.h"

#include <string>
#include <vector>

inline constexpr int IDD_CLIENT_PANEL = 360;
inline constexpr int IDC_PANEL_BROWSER = 1063;

class CClientDlg : public plat::Dialog {
public:
    CClientDlg();

    // Where the panel places itself when it is initialised, in its parent's client coordinates; set
    // by the creator before Create.
    plat::Rect InitialRect;
    // The fields of the last web session check's reply; empty until a check has answered.
    std::vector<std::string> ValidationReply;

    // The web site's ticket for page tokens: field 1 of the reply, or empty.
    std::string PageTicket() const;

protected:
    bool OnInitDialog() override;
};
