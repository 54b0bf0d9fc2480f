#pragma once

// Makes the phone page's files (:/phone/index.html, app.js, app.css, …) available to the
// program. A static library's resources are only linked in when something calls this, so the
// server calls it once before it serves the first file.
void InstallPhonePage();
