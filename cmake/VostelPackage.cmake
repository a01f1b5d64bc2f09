# Helpers for building design packages; the package-loading work fills in the resource and
# module-record parts.
