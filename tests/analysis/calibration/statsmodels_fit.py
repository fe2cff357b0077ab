"""Fits the logistic regression of the last column of a CSV file on the
other columns with statsmodels, as an independent check of the analysis
library. Prints per coefficient (constant first) the estimate and its
standard error, then the log-likelihood, the AIC and McFadden's R^2, then the
estimates' covariance matrix row by row."""
import sys

import numpy as np
import statsmodels.api as sm

data = np.loadtxt(sys.argv[1], delimiter=",")
x = sm.add_constant(data[:, :-1])
result = sm.Logit(data[:, -1], x).fit(disp=0, tol=1e-12, maxiter=100)
for estimate, error in zip(result.params, result.bse):
    print("%.17g %.17g" % (estimate, error))
print("%.17g %.17g %.17g" % (result.llf, result.aic, result.prsquared))
for row in result.cov_params():
    print(" ".join("%.17g" % value for value in row))
