#pragma once

class ManagerWindow;
class PayrollAdministration;

// Adds the pages Employees, Departments, Terminals and Punches / Time sheet working on admin,
// which must outlive the window.
void addOfficePages(ManagerWindow &window, PayrollAdministration &admin);
