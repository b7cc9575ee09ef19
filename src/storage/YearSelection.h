#pragma once
// What the yearly table shows: an organization's reporting year, for one object or all of them.

struct YearSelection {
    int orgId = -1;
    int yearId = -1;
    int objectId = 0; // 0: the whole organization
};
