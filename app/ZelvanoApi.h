/*
 * Exports symbols when building the app on Windows, imports them otherwise.
 */
#pragma once
#if defined(_WIN32)
#if defined(ZELVANO_APP_BUILD)
#define ZELVANO_API __declspec(dllexport)
#else
#define ZELVANO_API __declspec(dllimport)
#endif
#else
#define ZELVANO_API __attribute__((visibility("default")))
#endif
