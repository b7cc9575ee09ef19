#pragma once
// The C library's locale of the whole process, settled once the application object exists (Qt
// takes the user's locale from the environment when it is made).
//
// Numbers: every file the program writes prints them with a point whatever the user's locale, so
// the C library's number formatting stays the C locale's ("1.407", never "1,407").
// Characters: file names reach the database engine in the encoding of the locale, and the names of
// this program's folders are Cyrillic. Started without a UTF-8 locale (cron, ssh, a service, a
// minimal system) the engine could not read them; the program then takes UTF-8 for characters,
// as Qt itself does for file names.
void settleProcessLocale();
