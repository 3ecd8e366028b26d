#pragma once

// The compiled-in reference documents: one JSON object (title to Markdown text) in UTF-8, built from
// Resources/references at build time (cmake/EmbedReferenceDocuments.cmake).
namespace ReferenceDocumentsData
{
extern const char json[];  // null-terminated
extern const int jsonSize; // bytes, without the terminator
} // namespace ReferenceDocumentsData
