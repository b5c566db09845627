# Fails a test whose tool is not installed, naming the package that has it.
message(FATAL_ERROR "needed tool not found: install the package ${PACKAGE} (apt-get install ${PACKAGE})")
