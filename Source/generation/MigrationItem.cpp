/*
 * Orders migration rows for the table by category and then by file name, using juce::String
 * compare, so the order is case-sensitive.
 */
#include "generation/MigrationItem.h"

#include <algorithm>

void sortMigrationItems(std::vector<MigrationItem>& items)
{
    std::sort(items.begin(), items.end(),
              [](const MigrationItem& a, const MigrationItem& b)
              {
                  const auto byCategory = a.category.compare(b.category);
                  if (byCategory != 0)
                      return byCategory < 0;
                  return a.fileName.compare(b.fileName) < 0;
              });
}
