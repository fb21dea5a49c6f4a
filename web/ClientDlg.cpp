/*
 * Creates the client panel from dialog 360, moves it to InitialRect when it is initialised, and
 * takes the ticket from reply field 1.
 */
#include "web/ClientDlg.h"

CClientDlg::CClientDlg() : plat::Dialog(IDD_CLIENT_PANEL, "CClientDlg") {}

std::string CClientDlg::PageTicket() const {
    return ValidationReply.size() >= 2 ? ValidationReply[1] : std::string();
}

bool CClientDlg::OnInitDialog() {
    plat::MoveWindow(GetSafeHwnd(), InitialRect);
    return true;
}
